#pragma once

// SDL's video subsystem for as long as one of these lives, set up for pixels
// made on the CPU: the window surface goes to the X server as shared memory,
// with no GL upload on the way. SDL leaves SIGINT and SIGTERM to the host.
class SdlVideo {
public:
    // Throws std::runtime_error, with SDL's reason, when no display opens.
    SdlVideo();
    ~SdlVideo();

    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};
