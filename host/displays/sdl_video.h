#pragma once

// SDL's video subsystem for as long as one of these lives, set up for pixels
// made on the CPU: a window's pixels go to the X server as shared memory, or
// to a Wayland compositor as wl_shm buffers, with no GL upload on the way.
// SDL leaves SIGINT and SIGTERM to the host.
//
// SDL's start-up asks for the session bus, and with none libdbus starts one
// (dbus-launch), whose daemon outlives the program. The program needs no bus
// (no input methods, no screen-saver inhibition through it), so SDL is given
// an address that opens nothing.
class SdlVideo {
public:
    enum class Driver {
        // Wayland when WAYLAND_DISPLAY is set, else X; SDL_VIDEODRIVER, when
        // set, chooses instead.
        desktop,
        // X, for another program's X window.
        x11,
    };
    enum class Bus {
        // A session bus already running is left to SDL; none is started.
        start_none,
        // Nor is one running used: the hack, which the daemon runs anywhere.
        use_none,
    };

    // Throws std::runtime_error, with SDL's reason, when no display opens.
    explicit SdlVideo(Driver driver = Driver::desktop, Bus bus = Bus::start_none);
    ~SdlVideo();

    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};
