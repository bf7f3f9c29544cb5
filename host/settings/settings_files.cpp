/*
 * Reads, locks and swaps whole settings files. A writer first resolves links with write_target,
 * then takes a WriterLock on the result, reads it and hands the new text to replace_file, so that
 * lock, read and replacement concern the same file. Reading reports trouble in FileText::problem,
 * whereas the writing side throws.
 */
#include "settings/settings_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "cli/input_error.h"
#include "files/atomic_file.h"

namespace {

constexpr const char* lock_suffix = ".lock";

std::runtime_error failure(const std::string& what, const std::filesystem::path& path, int error)
{
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

std::filesystem::path beside(const std::filesystem::path& target, const std::string& suffix)
{
    // For /etc/a.toml and ".lock" this gives /etc/.a.toml.lock, a hidden file in the same
    // directory.
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

} // namespace

FileText read_settings_file(const std::filesystem::path& path)
{
    FileText file;
    // Non-blocking, so that a FIFO with no writer does not hang the program.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not a problem: `found` stays false and `problem` empty, which callers
        // take as nothing stored.
        if (errno != ENOENT)
            file.problem = "cannot read " + path.string() + ": " + std::strerror(errno);
        return file;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        file.problem = "cannot read " + path.string() + ": "
            + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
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
        // Tested before appending, so the text cannot outgrow the limit; exactly 1048576 bytes
        // still pass.
        if (file.text.size() + size_t(n) > max_settings_size) {
            file.problem = path.string() + " is larger than a settings file can be ("
                + std::to_string(max_settings_size / 1024) + " KiB)";
            break;
        }
        file.text.append(buffer, size_t(n));
    }
    close(fd);
    // A partial text must not be taken for the whole one, so a failure empties it, though `found`
    // stays true.
    if (file.problem)
        file.text.clear();
    return file;
}

std::filesystem::path write_target(const std::filesystem::path& path)
{
    std::filesystem::path target = followed_links(path);
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw InputError("cannot store settings in " + path.string() + ": "
                + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file"));
    } else if (errno != ENOENT) {
        throw failure("cannot store settings in", path, errno);
    }
    return target;
}

WriterLock::WriterLock(const std::filesystem::path& target)
{
    // The lock is not on the target itself: replacing that puts a new file under its name, and a
    // writer waiting on the old one would then hold a lock that later writers do not see.
    const std::filesystem::path lock = beside(target, lock_suffix);
    fFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, AtomicFile::new_file_mode());
    if (fFd < 0)
        throw failure("cannot lock the settings with", lock, errno);
    while (flock(fFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // close may change errno, so it is saved for the message.
            const int error = errno;
            close(fFd);
            throw failure("cannot lock the settings with", lock, error);
        }
    }
}

// Closing the descriptor releases the lock; the lock file stays.
WriterLock::~WriterLock() { close(fFd); }

void replace_file(const std::filesystem::path& target, const std::string& text)
{
    struct stat st;
    // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits.
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : AtomicFile::new_file_mode();
    AtomicFile file(target, target.string(), mode);
    file.write(text.data(), text.size());
    file.commit();
}
