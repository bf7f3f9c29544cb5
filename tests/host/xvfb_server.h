#pragma once

#include <sys/types.h>

#include <string>

// An X server of one test's own: Xvfb on a display it picks itself
// (-displayfd), with one screen of the given size and depth, stopped by its
// pid when the object goes.
class XvfbServer {
public:
    XvfbServer(int width, int height, int depth);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return fDisplay; }
    pid_t pid() const { return fPid; }

private:
    pid_t fPid = -1;
    std::string fDisplay;
};
