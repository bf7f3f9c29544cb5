#include "Screen.h"

#include <mutex>

#include "../emulation/retrace.h"

namespace {

std::mutex retrace_mutex;
std::function<void()> retrace_wait;

} // namespace

namespace emulation {

void set_retrace_source(std::function<void()> wait)
{
    std::lock_guard lock(retrace_mutex);
    retrace_wait = std::move(wait);
}

} // namespace emulation

BScreen::BScreen(screen_id id) : fID(id) {}

BScreen::~BScreen() = default;

status_t BScreen::WaitForRetrace()
{
    std::function<void()> wait;
    {
        std::lock_guard lock(retrace_mutex);
        wait = retrace_wait;
    }
    if (wait)
        wait();
    return B_OK;
}
