#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A Wayland desktop of one test's own: a headless sway with one output of
// the given size and no bar, borders or background program, on a runtime
// directory of its own, stopped by its pid when the object goes. sway
// refuses to run as root, so it and every client the test starts run as an
// unprivileged uid, from a directory that uid owns: the program and its
// add-on are copied there, since a build tree may be out of its reach.
class SwaySession {
public:
    static constexpr uid_t user = 65534;

    // What is missing for these tests (sway, grim, wtype, setpriv), or empty.
    static std::string missing_tools();

    // With `xwayland`, X clients have a display too, served through the
    // desktop as a Wayland desktop serves them.
    enum class X { none, xwayland };

    SwaySession(int width, int height, X x = X::none);
    // Outputs side by side, left to right, named HEADLESS-1, HEADLESS-2 and
    // so on: the first `created` from the start, the others placed for when
    // `swaymsg create_output` makes them.
    struct Output {
        int width;
        int height;
    };
    SwaySession(const std::vector<Output>& outputs, size_t created, X x = X::none);
    ~SwaySession();

    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Empty once sway runs; else what went wrong.
    const std::string& failure() const { return fFailure; }
    // Ends the compositor at once, as a crash would, under its clients.
    void kill_now();
    // Owned by the unprivileged uid.
    const std::filesystem::path& home() const { return fHome; }
    // The copied program.
    std::string program() const { return (fHome / MOTESWARM_INSTALL_BINDIR / "moteswarm").string(); }
    // For the clients: the desktop's display and IPC socket, and its X
    // display where it has one.
    std::map<std::string, std::string> env() const;
    // `command` run as the unprivileged uid: the program to start is
    // setpriv(), with these arguments.
    static std::vector<std::string> as_user(const std::vector<std::string>& command);
    static const char* setpriv();

    // For the desktops of other compositors too: a tool's path, or empty;
    // the program and its add-on copied into `home`, all given to the
    // unprivileged uid, and what a sanitizer's leak check needs there (its
    // LSAN_OPTIONS, empty without one); the clients' environment.
    static std::string find_in_path(const std::string& name);
    static std::string copy_program(const std::filesystem::path& home);
    static std::map<std::string, std::string> client_env(const std::filesystem::path& home, const std::string& display,
        const std::string& leak_options);

private:
    void start(const std::vector<Output>& outputs, size_t created, X x);

    std::filesystem::path fHome;
    pid_t fPid = -1;
    std::string fFailure;
    std::string fDisplay;
    std::string fSwaySocket;
    std::string fXDisplay;
    std::string fLeakOptions;
};

// The pixels of a binary PPM (P6, 8 bits) as R, G, B bytes; empty when it is
// not one. `width` and `height` receive its size.
std::string ppm_pixels(const std::string& ppm, int* width, int* height);
