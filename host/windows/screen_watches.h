#pragma once

#include <memory>

#include "runner/screen_supervisor.h"

// The screens of the window system that run's windows go to (as
// window_system.h chooses it), followed on a connection of their own; null
// where that window system's screens are not told apart.
std::unique_ptr<ScreenWatch> watch_screens();
