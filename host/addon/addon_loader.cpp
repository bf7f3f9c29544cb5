#include "addon/addon_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <Errors.h>

#include "addon/built_addon.h"
#include "addon/status_text.h"
#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "files/shared_object.h"
#include "runner/saver_runner.h"

namespace {

constexpr const char* factory_symbol = "instantiate_screen_saver";
constexpr const char* default_addon_from_executable = MOTESWARM_DEFAULT_ADDON;
constexpr const char* trial_variable = "MOTESWARM_ADDON_TRIAL";
constexpr size_t report_buffer_size = 4096;
// What the child reports: dlopen refused the add-on (and why), or how far it
// got, the saver drawing or the add-on unloading.
constexpr char refused_mark = 'R';
constexpr char drawing_mark = 'D';
constexpr char unloading_mark = 'U';
constexpr int32 trial_width = 64;
constexpr int32 trial_height = 48;

// Image ids as the platform hands them out: small, positive, one per load.
std::atomic<image_id> next_image_id { 1 };

bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// In the child: loads the add-on, makes a saver of it, draws one frame,
// deletes the saver and unloads the add-on, as the host is about to. What it
// got to goes to `report`, and why dlopen refused the add-on if it did: a
// refused object is never opened again, as a failed dlopen can leave the
// process damaged. Other failures without a crash the host reports itself.
[[noreturn]] void try_loading(const std::string& path, image_id image, int report)
{
    // A crash here is reported, not dumped.
    const struct rlimit no_core {
    };
    setrlimit(RLIMIT_CORE, &no_core);
    // What the add-on does outside this process (a log, a file) it can leave
    // out here.
    setenv(trial_variable, "1", 1);
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        const std::string text = refused_mark + std::string(error != nullptr ? error : "unknown error");
        _exit(write(report, text.data(), text.size()) < 0 ? 1 : 0);
    }
    auto factory = reinterpret_cast<instantiate_screen_saver_func>(dlsym(handle, factory_symbol));
    try {
        BMessage settings;
        const std::unique_ptr<BScreenSaver> saver(factory != nullptr ? factory(&settings, image) : nullptr);
        if (saver != nullptr && saver->InitCheck() == B_OK) {
            // One frame on a small screen in memory, through the view, which
            // needs no drawing thread: a damaged object that loads can still
            // crash in its first Draw.
            if (write(report, &drawing_mark, 1) < 0)
                _exit(1);
            emulation::Display display(trial_width, trial_height, B_RGB32);
            SaverRunner runner(display);
            runner.start(*saver, std::nullopt, FrameBufferAccess::view_only);
            runner.draw(0);
            runner.stop();
        }
    } catch (...) {
    }
    // Unloaded as the host unloads it, so that its finalizers run here too.
    if (write(report, &unloading_mark, 1) < 0)
        _exit(1);
    dlclose(handle);
    _exit(0);
}

// What the child wrote before it closed `fd`, its end of the pipe. Throws
// StopRequested, the child killed, when a stop signal comes meanwhile.
std::string read_report(int fd, pid_t child)
{
    const InterruptibleCalls interruptible;
    std::string text;
    char buffer[report_buffer_size];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 || errno != EINTR)
            return text;
        if (StopSignals::received() != 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            close(fd);
            throw StopRequested {};
        }
    }
}

// An add-on that this build did not make is first loaded in a child process,
// so that one that crashes the dynamic loader or its own constructors ends
// the child, not the host. Throws InputError when the child did not come
// back clean or dlopen refused the add-on there, StopRequested when a stop
// signal came meanwhile.
void load_in_child(const std::string& path, image_id image)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw InputError("add-on " + path + ": cannot start a process to try it in: " + std::strerror(errno));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        throw InputError("add-on " + path + ": cannot start a process to try it in: " + std::strerror(errno));
    }
    if (child == 0) {
        close(ends[0]);
        try_loading(path, image, ends[1]);
    }
    close(ends[1]);
    const std::string report = read_report(ends[0], child);
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw InputError(
                "add-on " + path + ": cannot wait for the process it was tried in: " + std::strerror(errno));
    }
    const char last = report.empty() ? '\0' : report.back();
    const std::string stage = last == drawing_mark ? "drawing its first frame"
        : last == unloading_mark                   ? "unloading"
                                                   : "loading";
    if (WIFSIGNALED(status))
        throw InputError(
            "the add-on " + path + " crashed while " + stage + " (SIG" + sigabbrev_np(WTERMSIG(status)) + ")");
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw InputError("the add-on " + path + " ended its process while " + stage + " (status "
            + std::to_string(WEXITSTATUS(status)) + ")");
    if (report.starts_with(refused_mark))
        throw InputError("add-on " + path + " is not a loadable shared object: " + report.substr(1));
}

} // namespace

AddOn::AddOn(const std::string& path) : fPath(path), fImage(next_image_id++)
{
    const std::string what = "add-on " + path;
    // The add-on this build made is known by its digest; the one beside the
    // program must be it. Any other is tried in a child first.
    if (shared_object_digest(path, what) != built_addon_digest()) {
        if (same_file(path, default_addon_path()))
            throw InputError("the " + what
                + " beside the program is damaged or is not the one this program was built with: reinstall the "
                  "program");
        load_in_child(path, fImage);
    }
    fHandle = open_shared_object(path, what);
    fFactory = reinterpret_cast<instantiate_screen_saver_func>(shared_object_symbol(fHandle, factory_symbol, what));
}

AddOn::~AddOn() { dlclose(fHandle); }

std::unique_ptr<BScreenSaver> AddOn::instantiate(BMessage* settings) const
{
    std::unique_ptr<BScreenSaver> saver;
    try {
        // Owned from here on, so a throw further down destroys the saver while its code is still
        // loaded.
        saver.reset(fFactory(settings, fImage));
    } catch (const std::exception& e) {
        throw InputError("add-on " + fPath + ": " + factory_symbol + " failed: " + e.what());
    } catch (...) {
        throw InputError("add-on " + fPath + ": " + factory_symbol + " failed with an exception");
    }
    if (saver == nullptr)
        throw InputError("add-on " + fPath + ": " + factory_symbol + " returned no saver");
    const status_t status = saver->InitCheck();
    if (status != B_OK)
        throw InputError("add-on " + fPath + ": the saver's InitCheck reports " + status_text(status));
    return saver;
}

std::string default_addon_path()
{
    // A relative default is joined to the directory, an absolute one replaces it; ".." is folded
    // by text alone.
    return (program_directory() / default_addon_from_executable).lexically_normal().string();
}
