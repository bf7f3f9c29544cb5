#include "windows/screen_watches.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "wayland/wayland_outputs.h"
#include "windows/window_system.h"
#include "x11/x_monitors.h"

namespace {

// The outputs of the Wayland desktop that WAYLAND_DISPLAY names.
class WaylandScreens : public ScreenWatch {
public:
    WaylandScreens() : fDisplay(wl_display_connect(nullptr))
    {
        if (fDisplay == nullptr)
            throw std::runtime_error("cannot open the Wayland display: no compositor answers there");
        try {
            fOutputs.emplace(fDisplay);
        } catch (...) {
            wl_display_disconnect(fDisplay);
            throw;
        }
    }
    ~WaylandScreens() override
    {
        fOutputs.reset();
        wl_display_disconnect(fDisplay);
    }
    WaylandScreens(const WaylandScreens&) = delete;
    WaylandScreens& operator=(const WaylandScreens&) = delete;

    std::vector<std::string> screens() const override { return fOutputs->names(); }
    int fd() const override { return wl_display_get_fd(fDisplay); }
    void update() override
    {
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
        if (result < 0 && error != 0)
            throw std::runtime_error(std::string("the Wayland compositor hung up: ") + std::strerror(error));
    }

    wl_display* fDisplay;
    std::optional<WaylandOutputs> fOutputs;
};

// Xlib cannot close a connection once its I/O error exit has returned (it
// unlocks a lock it no longer holds): a lost one stays, still reachable,
// until the program ends, which it soon does.
_XDisplay* abandoned_display = nullptr;

// The monitors of the X display that DISPLAY names, asked for again every
// so often: X sends no event when Xinerama's screens change.
class XScreens : public ScreenWatch {
public:
    XScreens() : fDisplay(XOpenDisplay(nullptr))
    {
        if (fDisplay == nullptr)
            throw std::runtime_error("cannot open the X display " + std::string(XDisplayName(nullptr)));
        // The screens' runs say that the X server went; this connection's
        // end only ends the watch, without Xlib's words or its exit.
        XSetIOErrorHandler([](Display*) { return 0; });
        XSetIOErrorExitHandler(
            fDisplay, [](Display*, void* self) { static_cast<XScreens*>(self)->fLost = true; }, this);
        list();
    }
    ~XScreens() override
    {
        if (fLost)
            abandoned_display = fDisplay;
        else
            XCloseDisplay(fDisplay);
    }
    XScreens(const XScreens&) = delete;
    XScreens& operator=(const XScreens&) = delete;

    std::vector<std::string> screens() const override { return fScreens; }
    int fd() const override { return -1; }
    void update() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (!fLost && now - fListed >= relist_every)
            list();
        if (fLost)
            throw std::runtime_error("the X server hung up");
    }

private:
    static constexpr std::chrono::milliseconds relist_every { 500 };

    void list()
    {
        fScreens.clear();
        for (const XMonitor& m : x_monitors(fDisplay))
            fScreens.push_back(monitor_name(m));
        fListed = std::chrono::steady_clock::now();
    }

    _XDisplay* fDisplay;
    bool fLost = false;
    std::vector<std::string> fScreens;
    std::chrono::steady_clock::time_point fListed;
};

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

} // namespace

std::unique_ptr<ScreenWatch> watch_screens()
{
    if (own_wayland_windows())
        return std::make_unique<WaylandScreens>();
    // SDL's X windows, where SDL_VIDEODRIVER leaves them to X.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (is_set(std::getenv("DISPLAY")) && (!is_set(driver) || std::string(driver) == "x11"))
        return std::make_unique<XScreens>();
    return nullptr;
}
