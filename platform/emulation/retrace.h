#pragma once

#include <functional>

namespace emulation {

// What BScreen::WaitForRetrace waits on. The host installs one for a display;
// without one the wait returns at once. Pass an empty function to remove it.
void set_retrace_source(std::function<void()> wait);

} // namespace emulation
