/*
 * Runs a headless sway compositor as another user, out of a throwaway directory under /tmp that
 * also holds a copy of the program under test. The constructor makes the directory, copies the
 * program in, then writes sway's config and launches it through setpriv. It returns once sway's
 * own startup command has written the display names to a ready file, or with fFailure set. Clients
 * then get their variables from env(), which relies on the names read at that point. The
 * destructor stops sway before it deletes the directory. Separate from the session, ppm_pixels
 * takes the raw pixels out of a binary PPM image.
 */
#include "sway_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "launcher.h"

namespace {

// With the 20 ms pause below, sway gets about 10 seconds (500 x 20 ms) to come up.
constexpr int start_polls = 500;
constexpr std::chrono::milliseconds start_poll { 20 };
constexpr const char* tools[] = { "sway", "grim", "wtype", "swaymsg", "setpriv" };

} // namespace

// Gives the first executable match in PATH order, or an empty string when there is none, which
// missing_tools() relies on.
std::string SwaySession::find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

namespace {

// mkdtemp gives the directory mode 0700, so the session's user could not enter it without this
// change of owner. When the first chown is refused, the rest is left as it is. lchown changes a
// symlink itself, not the file it points to.
void give_to_user(const std::filesystem::path& root)
{
    if (chown(root.c_str(), SwaySession::user, SwaySession::user) != 0)
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        (void)lchown(entry.path().c_str(), SwaySession::user, SwaySession::user);
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// An empty result means that every tool was found; otherwise the names are joined with commas into
// one message.
std::string SwaySession::missing_tools()
{
    std::string missing;
    for (const char* tool : tools) {
        if (find_in_path(tool).empty())
            missing += (missing.empty() ? "" : ", ") + std::string(tool);
    }
    return missing.empty() ? missing : missing + " not installed (scripts/install-deps.sh installs them)";
}

const char* SwaySession::setpriv() { return "/usr/bin/setpriv"; }

// Builds only the arguments, so the caller must launch setpriv() itself with them. The "--" keeps
// setpriv from reading the command's own options as its own.
std::vector<std::string> SwaySession::as_user(const std::vector<std::string>& command)
{
    const std::string id = std::to_string(user);
    std::vector<std::string> args { "--reuid=" + id, "--regid=" + id, "--clear-groups", "--" };
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

SwaySession::SwaySession(int width, int height, X x) : SwaySession({ { width, height } }, 1, x) {}

SwaySession::SwaySession(const std::vector<Output>& outputs, size_t created, X x)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array. If it fails,
    // fHome stays empty and the destructor has nothing to remove.
    char dir[] = "/tmp/moteswarm-sway-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        fFailure = "cannot make a directory in /tmp";
        return;
    }
    fHome = dir;
    // Both directories must exist before copy_program(), which ends by handing the whole tree to
    // the session's user.
    std::filesystem::create_directories(fHome / "run");
    std::filesystem::permissions(fHome / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(fHome / "config");
    fLeakOptions = copy_program(fHome);
    start(outputs, created, x);
}

std::string SwaySession::copy_program(const std::filesystem::path& home)
{
    const std::filesystem::path build = MOTESWARM_BUILD_DIR;
    // Symlinks are copied as links, so a library's versioned names don't turn into separate files.
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks;
    std::filesystem::create_directories(home / MOTESWARM_INSTALL_BINDIR);
    std::filesystem::copy(MOTESWARM_PROGRAM, home / MOTESWARM_INSTALL_BINDIR / "moteswarm");
    std::filesystem::copy(build / MOTESWARM_INSTALL_LIBDIR, home / MOTESWARM_INSTALL_LIBDIR, options);
    // A sanitizer's suppressions, which it reads as the program starts.
    const char* leak = std::getenv("LSAN_OPTIONS");
    std::string leak_options = leak != nullptr ? leak : "";
    const std::string key = "suppressions=";
    const size_t at = leak_options.find(key);
    if (at != std::string::npos) {
        const size_t from = at + key.size();
        const size_t to = leak_options.find(':', from);
        // Cuts the path out up to the next colon or the end. For "a=1:suppressions=/x/s.txt:b=2",
        // at is 4, from is 17 and to is 25, which gives "/x/s.txt".
        const std::string file = leak_options.substr(from, to == std::string::npos ? to : to - from);
        std::filesystem::copy(file, home / "leak-suppressions.txt");
        // SDL 2.26's Wayland driver leaks as it quits (its seat, its data
        // device): not ours. The libraries it leaks into stay loaded.
        std::ofstream(home / "leak-suppressions.txt", std::ios::app) << "leak:libSDL2-2.0.so\n";
        // Only the path is swapped for the copy's; the options around it are kept.
        leak_options.replace(from, file.size(), (home / "leak-suppressions.txt").string());
        std::filesystem::copy(KEEP_LIBRARIES_PATH, home / "keep_libraries.so");
    }
    give_to_user(home);
    return leak_options;
}

void SwaySession::start(const std::vector<Output>& outputs, size_t created, X x)
{
    const std::filesystem::path ready = fHome / "run" / "ready";
    std::ofstream config(fHome / "sway.conf");
    config << "swaybg_command -\n" << (x == X::xwayland ? "xwayland force\n" : "xwayland disable\n");
    // Outputs stand side by side: widths of 800 and 600 put them at x = 0 and x = 800.
    int left = 0;
    for (size_t i = 0; i < outputs.size(); i++) {
        config << "output HEADLESS-" << i + 1 << " resolution " << outputs[i].width << "x" << outputs[i].height
               << " position " << left << " 0\n";
        left += outputs[i].width;
    }
    // The startup command writes to a .part file and renames it, so the polling below can't read a
    // half-written ready file.
    config << "default_border none\n"
           << "default_floating_border none\n"
           << "exec sh -c 'printf \"%s\\n%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" \"$DISPLAY\" > "
           << ready.string() << ".part && mv " << ready.string() << ".part " << ready.string() << "'\n";
    config.close();
    const std::vector<std::string> args = as_user({ find_in_path("sway"), "-c", (fHome / "sway.conf").string() });
    const std::map<std::string, std::string> environment { { "PATH", "/usr/bin:/bin" }, { "HOME", fHome.string() },
        { "XDG_RUNTIME_DIR", (fHome / "run").string() }, { "WLR_BACKENDS", "headless" }, { "WLR_RENDERER", "pixman" },
        { "WLR_LIBINPUT_NO_DEVICES", "1" }, { "WLR_HEADLESS_OUTPUTS", std::to_string(created) } };
    const std::string log = (fHome / "sway.log").string();
    Streams streams;
    streams.out_path = log;
    streams.err_to_out = true;
    fPid = launch(Launch { setpriv(), args, environment, false, {}, streams }).pid;
    if (fPid <= 0) {
        fFailure = "cannot start sway";
        return;
    }
    for (int i = 0; i < start_polls; i++) {
        std::stringstream lines(read_text(ready));
        // All three lines must be there, but the third may be blank: getline succeeds on an empty
        // line, so a session with no X display still counts as ready.
        if (std::getline(lines, fDisplay) && std::getline(lines, fSwaySocket) && std::getline(lines, fXDisplay)
            && !fDisplay.empty())
            return;
        // sway has exited and this call has reaped it. Clearing fPid keeps the destructor from
        // signalling a process that has since been given the same number.
        if (waitpid(fPid, nullptr, WNOHANG) == fPid) {
            fPid = -1;
            break;
        }
        std::this_thread::sleep_for(start_poll);
    }
    // Reached on an early exit or a timeout. After a timeout fPid is still set, so the destructor
    // stops the process.
    fFailure = "sway did not start: " + read_text(log);
}

SwaySession::~SwaySession()
{
    if (fPid > 0) {
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!fHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(fHome, ignored);
    }
}

// Ends sway without letting it clean up, and keeps the directory. A second call does nothing, as
// fPid is then -1.
void SwaySession::kill_now()
{
    if (fPid <= 0)
        return;
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
}

std::map<std::string, std::string> SwaySession::env() const
{
    std::map<std::string, std::string> env = client_env(fHome, fDisplay, fLeakOptions);
    env["SWAYSOCK"] = fSwaySocket;
    // Replaces the empty DISPLAY that client_env() sets.
    env["DISPLAY"] = fXDisplay;
    return env;
}

std::map<std::string, std::string> SwaySession::client_env(const std::filesystem::path& home,
    const std::string& display, const std::string& leak_options)
{
    std::map<std::string, std::string> env { { "WAYLAND_DISPLAY", display },
        { "XDG_RUNTIME_DIR", (home / "run").string() }, { "HOME", home.string() },
        { "XDG_CONFIG_HOME", (home / "config").string() }, { "DISPLAY", "" }, { "SDL_VIDEODRIVER", "" } };
    if (!leak_options.empty()) {
        env["LSAN_OPTIONS"] = leak_options;
        env["LD_PRELOAD"] = (home / "keep_libraries.so").string();
        // The preloaded library comes before the sanitizer's runtime.
        const char* address = std::getenv("ASAN_OPTIONS");
        // Added at the end, so options already in ASAN_OPTIONS are kept.
        env["ASAN_OPTIONS"] = std::string(address != nullptr ? address : "") + ":verify_asan_link_order=0";
    }
    return env;
}

// Returns width x height x 3 bytes, or an empty string if the header or the length doesn't fit.
// The sizes may have been written even then, so check the result first.
std::string ppm_pixels(const std::string& ppm, int* width, int* height)
{
    std::istringstream in(ppm);
    std::string magic;
    int most = 0;
    in >> magic >> *width >> *height >> most;
    // A maximum of 255 means one byte per sample. The get() takes the single whitespace after the
    // header, leaving the stream at the first pixel: in "P6\n2 1\n255\n" plus 6 bytes, at is 11
    // and 17 - 11 = 2 x 1 x 3.
    if (!in || magic != "P6" || most != 255 || in.get() == EOF)
        return {};
    const size_t size = size_t(*width) * size_t(*height) * 3;
    const size_t at = size_t(in.tellg());
    if (ppm.size() - at != size)
        return {};
    return ppm.substr(at);
}
