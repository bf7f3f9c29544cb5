#pragma once

// SDL's video subsystem for as long as one of these lives, set up for pixels
// made on the CPU: a window's pixels go to the X server as shared memory, or
// to a Wayland compositor as wl_shm buffers, with no GL upload on the way.
// SDL leaves SIGINT and SIGTERM to the host.
//
// SDL's start-up asks for the session bus, and with none libdbus starts one
// (dbus-launch), whose daemon outlives the program. The program needs no bus
// (no input methods, no screen-saver inhibition through it), so where none
// runs SDL is given an address that opens nothing; one already running is
// left to SDL.
//
// The display is X's, or the one of the driver SDL_VIDEODRIVER names (SDL's
// Wayland windows among them); without it Wayland's windows are the host's
// own client's, not SDL's.
class SdlVideo {
public:
    // Throws std::runtime_error, with SDL's reason, when no display opens.
    SdlVideo();
    ~SdlVideo();

    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};
