/*
 * Reads, locks and replaces settings files, refusing what cannot sensibly hold settings. A writer
 * first resolves its path with write_target, then holds a WriterLock on the resolved path while it
 * reads the old text and calls replace_file, so that lock and replacement concern the same file.
 * Reading takes no lock and reports trouble in FileText::problem, while the functions for writing
 * throw. The lock is a flock on a hidden file beside the target, polled for a bounded time, and
 * /proc supplies the name of whoever holds it for the messages.
 */
#include "settings/settings_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "files/atomic_file.h"

namespace {

constexpr const char* lock_suffix = ".lock";
// A writer holds the lock for one read, write and sync: one that waits this
// long waits for something that is not coming.
constexpr auto lock_patience = std::chrono::seconds(5);
constexpr auto lock_notice = std::chrono::seconds(1);
// Must stay below one second: it goes whole into the nanoseconds field of a timespec (20 ms is
// 20000000), and nanosleep refuses 1000000000 or more there.
constexpr auto lock_poll = std::chrono::milliseconds(20);

std::runtime_error failure(const std::string& what, const std::filesystem::path& path, int error)
{
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// A hidden name in the target's own directory: dir/a.toml with ".lock" gives dir/.a.toml.lock.
std::filesystem::path beside(const std::filesystem::path& target, const std::string& suffix)
{
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

// The files the kernel makes (under /proc and /sys), which look regular but
// hold no settings and cannot be replaced.
constexpr unsigned long kernel_filesystems[] = { PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC,
    SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC, EFIVARFS_MAGIC, PSTOREFS_MAGIC };
constexpr const char* kernel_file = "it is not a regular file but one the kernel makes";

bool of_the_kernel(const struct statfs& fs)
{
    for (const unsigned long magic : kernel_filesystems) {
        // The type of f_type differs between architectures and can be signed, so it is cast before
        // it is compared with the unsigned magics.
        if (static_cast<unsigned long>(fs.f_type) == magic)
            return true;
    }
    return false;
}

// Reads to the end of the stream rather than by size, since files under /proc report a size of
// zero. A file that cannot be opened, as when the process has just ended, gives an empty string.
std::string proc_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "process 123 (name)", with ", stopped" when it is: who holds the flock on
// `fd`, as /proc/locks tells (it names the process that took the lock).
std::string lock_holder(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return "another process";
    char id[64];
    // Device and inode as /proc/locks writes them, such as " 08:01:1234 ". The spaces at both ends
    // keep inode 1234 from matching 12345.
    std::snprintf(id, sizeof id, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    std::istringstream locks(proc_text("/proc/locks"));
    for (std::string line; std::getline(locks, line);) {
        // Waiters are listed after the holder, marked "->".
        if (line.find("FLOCK") == std::string::npos || line.find("->") != std::string::npos)
            continue;
        const size_t at = line.find(id);
        if (at == std::string::npos)
            continue;
        // The match begins at the space after the process number, so the search goes back from the
        // character before it: "WRITE 123 08:01:1234 0 EOF" gives 123.
        const size_t pid_start = line.rfind(' ', at - 1) + 1;
        const std::string pid = line.substr(pid_start, at - pid_start);
        std::string name = proc_text("/proc/" + pid + "/comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        const std::string stat_text = proc_text("/proc/" + pid + "/stat");
        // The state letter follows the name, as in "123 (name) T". The name may itself hold spaces
        // and parentheses, so the last ')' is the one that ends it.
        const size_t close = stat_text.rfind(')');
        const bool stopped = close != std::string::npos && close + 2 < stat_text.size()
            && (stat_text[close + 2] == 'T' || stat_text[close + 2] == 't');
        return "process " + pid + (name.empty() ? "" : " (" + name + (stopped ? ", stopped" : "") + ")");
    }
    return "another process";
}

} // namespace

// A missing file is no problem: `found` stays false and `problem` unset, which callers can tell
// from a file that exists but cannot be read.
FileText read_settings_file(const std::filesystem::path& path)
{
    FileText file;
    // Non-blocking, so that a FIFO with no writer does not hang the program.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            file.problem = "cannot read " + path.string() + ": " + std::strerror(errno);
        return file;
    }
    struct stat st;
    // Character devices pass this test; the size cap in the loop below ends the reading of one
    // that never runs dry.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        file.problem = "cannot read " + path.string() + ": "
            + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
        close(fd);
        return file;
    }
    struct statfs fs;
    if (S_ISREG(st.st_mode) && fstatfs(fd, &fs) == 0 && of_the_kernel(fs)) {
        file.problem = "cannot read " + path.string() + ": " + kernel_file;
        close(fd);
        return file;
    }
    file.found = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.problem = "cannot read " + path.string() + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        // Tested before the append, so the text never outgrows the cap: 1048576 bytes are
        // accepted, one more is refused.
        if (file.text.size() + size_t(n) > max_settings_size) {
            file.problem = path.string() + " is larger than a settings file can be ("
                + std::to_string(max_settings_size / 1024) + " KiB)";
            break;
        }
        file.text.append(buffer, size_t(n));
    }
    close(fd);
    // Drops what was read before the failure, so that half a file is not taken for a whole one.
    if (file.problem)
        file.text.clear();
    return file;
}

std::filesystem::path write_target(const std::filesystem::path& path)
{
    std::filesystem::path target = followed_links(path);
    struct stat st;
    struct statfs fs;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw InputError("cannot store settings in " + path.string() + ": "
                + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file"));
        if (statfs(target.c_str(), &fs) == 0 && of_the_kernel(fs))
            throw InputError("cannot store settings in " + path.string() + ": " + kernel_file);
    } else if (errno != ENOENT) {
        // Tests the errno that stat left, so no other call may come between. Only a missing target
        // goes on to the check of its directory, made absolute because a bare file name has an
        // empty parent path.
        throw failure("cannot store settings in", path, errno);
    } else if (statfs(std::filesystem::absolute(target).parent_path().c_str(), &fs) == 0 && of_the_kernel(fs)) {
        throw InputError("cannot store settings in " + path.string() + ": " + kernel_file);
    }
    return target;
}

WriterLock::WriterLock(const std::filesystem::path& target)
{
    const std::filesystem::path lock = beside(target, lock_suffix);
    // The lock file is left in place after use. If it were unlinked, a waiter could lock the old
    // inode while another writer locked a new file of the same name.
    fFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, AtomicFile::new_file_mode());
    if (fFd < 0)
        throw failure("cannot lock the settings with", lock, errno);
    // Polled rather than blocking, so that a holder that never lets go (a
    // stopped process) costs a bounded wait, and a stop signal ends it even
    // where the signal's handler restarts calls.
    const int signals_before = StopSignals::count();
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    while (flock(fFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since close may overwrite errno before the message is made. Each throw
        // below closes the descriptor itself, because the destructor does not run for an object
        // whose constructor throws.
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            close(fFd);
            throw failure("cannot lock the settings with", lock, error);
        }
        // Compared with the count from before the wait, so only a signal that arrives during the
        // wait ends it.
        if (StopSignals::count() != signals_before) {
            close(fFd);
            throw StopRequested {};
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= lock_patience) {
            const std::string holder = lock_holder(fFd);
            close(fFd);
            throw std::runtime_error("cannot lock the settings: " + holder + " holds " + lock.string()
                + "; gave up after " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count())
                + " s, " + target.string() + " is as it was");
        }
        if (!told && waited >= lock_notice) {
            note("waiting for " + lock_holder(fFd) + ", which holds " + lock.string());
            told = true;
        }
        // Not restarted after a handler, whatever its flags.
        const timespec pause { 0, std::chrono::nanoseconds(lock_poll).count() };
        nanosleep(&pause, nullptr);
    }
}

// Closing the descriptor releases the flock.
WriterLock::~WriterLock() { close(fFd); }

void replace_file(const std::filesystem::path& target, const std::string& text)
{
    struct stat st;
    // Keeps the permission bits and drops the file type: 0100600 becomes 0600.
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : AtomicFile::new_file_mode();
    AtomicFile file(target, target.string(), mode);
    file.write(text.data(), text.size());
    file.commit();
}
