#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A Wayland desktop of one test's own on weston, which draws no title bars:
// one output of the given size, on its headless backend (which has no seat)
// or in a window of the X server `x_display` (which has the server's pointer
// and keyboard as its seat), on a runtime directory of its own, run as SwaySession's unprivileged uid with
// the program copied as SwaySession copies it. Stopped by its pid when the
// object goes, and so are its shell's helper, which the test's process takes
// over as weston ends so as to reap it.
class WestonSession {
public:
    // What is missing for these tests (weston, setpriv), or empty.
    static std::string missing_tools();

    WestonSession(int width, int height, const std::string& x_display = {});
    ~WestonSession();

    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    // Empty once weston runs; else what went wrong.
    const std::string& failure() const { return fFailure; }
    const std::filesystem::path& home() const { return fHome; }
    std::string program() const { return (fHome / MOTESWARM_INSTALL_BINDIR / "moteswarm").string(); }
    std::map<std::string, std::string> env() const;

private:
    void start(int width, int height, const std::string& x_display);
    std::vector<pid_t> helpers() const;

    std::filesystem::path fHome;
    pid_t fPid = -1;
    std::string fFailure;
    std::string fLeakOptions;
};
