/*
 * Lists the desktop's screens over a Wayland connection of its own, where the host opens its own
 * Wayland windows. A caller waits on fd() and then calls update(), which takes in what has arrived
 * without blocking; screens() gives the names as of then.
 */
#include "displays/screen_watches.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "displays/wayland_outputs.h"
#include "displays/window_system.h"

namespace {

// The outputs of the Wayland desktop that WAYLAND_DISPLAY names.
class WaylandScreens : public ScreenWatch {
public:
    WaylandScreens() : fDisplay(wl_display_connect(nullptr))
    {
        if (fDisplay == nullptr)
            throw std::runtime_error("cannot open the Wayland display: no compositor answers there");
        // A constructor that throws gets no destructor call, so the connection is closed here.
        try {
            fOutputs.emplace(fDisplay);
        } catch (...) {
            wl_display_disconnect(fDisplay);
            throw;
        }
    }
    ~WaylandScreens() override
    {
        // The outputs were made on this connection and must go before it closes.
        fOutputs.reset();
        wl_display_disconnect(fDisplay);
    }
    WaylandScreens(const WaylandScreens&) = delete;
    WaylandScreens& operator=(const WaylandScreens&) = delete;

    std::vector<std::string> screens() const override { return fOutputs->names(); }
    int fd() const override { return wl_display_get_fd(fDisplay); }
    void update() override
    {
        // Preparing to read fails while events are still queued, so those are dispatched first.
        // Once it succeeds, it must be matched by one read or one cancel.
        while (wl_display_prepare_read(fDisplay) != 0)
            check(wl_display_dispatch_pending(fDisplay));
        check(wl_display_flush(fDisplay));
        pollfd p { fd(), POLLIN, 0 };
        if (poll(&p, 1, 0) > 0)
            check(wl_display_read_events(fDisplay));
        else
            wl_display_cancel_read(fDisplay);
        check(wl_display_dispatch_pending(fDisplay));
    }

private:
    void check(int result) const
    {
        const int error = wl_display_get_error(fDisplay);
        // A negative result alone is no hang-up: a flush into a full socket returns -1 but leaves
        // the display's error at 0.
        if (result < 0 && error != 0)
            throw std::runtime_error(std::string("the Wayland compositor hung up: ") + std::strerror(error));
    }

    wl_display* fDisplay;
    std::optional<WaylandOutputs> fOutputs;
};

} // namespace

std::unique_ptr<ScreenWatch> watch_screens()
{
    if (own_wayland_windows())
        return std::make_unique<WaylandScreens>();
    return nullptr;
}
