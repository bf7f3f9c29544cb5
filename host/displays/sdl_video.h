#pragma once

// SDL's video subsystem for as long as one of these lives, set up for pixels
// made on the CPU: the window surface goes to the X server as shared memory,
// with no GL upload on the way. SDL leaves SIGINT and SIGTERM to the host.
//
// SDL's start-up asks for the session bus, and with none libdbus starts one
// (dbus-launch), whose daemon outlives the program. The program needs no bus
// (no input methods, no screen-saver inhibition through it), so where none
// runs SDL is given an address that opens nothing; one already running is
// left to SDL.
class SdlVideo {
public:
    // Throws std::runtime_error, with SDL's reason, when no display opens.
    SdlVideo();
    ~SdlVideo();

    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};
