#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// An X server of one test's own: Xvfb on a display it picks itself
// (-displayfd), with one screen of the given size and depth, stopped by its
// pid when the object goes.
class XvfbServer {
public:
    // `extra` goes on Xvfb's command line, such as "-extension", "MIT-SHM".
    XvfbServer(int width, int height, int depth, const std::vector<std::string>& extra = {});
    // Another X server that takes -displayfd, such as Xephyr: `command`
    // without it, with DISPLAY set to `display` (where Xephyr shows its
    // screens).
    XvfbServer(const std::vector<std::string>& command, const std::string& display);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return fDisplay; }
    pid_t pid() const { return fPid; }

private:
    void start(std::vector<std::string> args, const std::map<std::string, std::string>& env);

    pid_t fPid = -1;
    std::string fDisplay;
};
