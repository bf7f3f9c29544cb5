#pragma once

// SDL's video subsystem for as long as one of these lives, set up for pixels
// made on the CPU: a window's pixels go to the X server as shared memory, or
// to a Wayland compositor as wl_shm buffers, with no GL upload on the way.
// SDL leaves SIGINT and SIGTERM to the host.
class SdlVideo {
public:
    enum class Driver {
        // Wayland when WAYLAND_DISPLAY is set, else X; SDL_VIDEODRIVER, when
        // set, chooses instead.
        desktop,
        // X, for another program's X window.
        x11,
    };

    // Throws std::runtime_error, with SDL's reason, when no display opens.
    explicit SdlVideo(Driver driver = Driver::desktop);
    ~SdlVideo();

    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};
