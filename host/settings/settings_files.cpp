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

namespace {

constexpr const char* temporary_mark = ".moteswarm-";
constexpr const char* temporary_pattern = ".moteswarm-XXXXXX";
constexpr size_t temporary_random = 6;
constexpr const char* lock_suffix = ".lock";
constexpr mode_t new_file_mode = 0666;

std::runtime_error failure(const std::string& what, const std::filesystem::path& path, int error)
{
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

mode_t mode_for_new_file()
{
    const mode_t mask = umask(0);
    umask(mask);
    return new_file_mode & ~mask;
}

std::filesystem::path beside(const std::filesystem::path& target, const std::string& suffix)
{
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

void remove_stale_temporaries(const std::filesystem::path& target)
{
    const std::string prefix = "." + target.filename().string() + temporary_mark;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + temporary_random && name.compare(0, prefix.size(), prefix) == 0)
            unlink(entry.path().c_str());
    }
}

void write_all(int fd, const std::string& text, const std::filesystem::path& path)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw failure("cannot write", path, errno);
        done += static_cast<size_t>(n);
    }
}

void sync_directory(const std::filesystem::path& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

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
        if (file.text.size() + size_t(n) > max_settings_size) {
            file.problem = path.string() + " is larger than a settings file can be ("
                + std::to_string(max_settings_size / 1024) + " KiB)";
            break;
        }
        file.text.append(buffer, size_t(n));
    }
    close(fd);
    if (file.problem)
        file.text.clear();
    return file;
}

std::filesystem::path write_target(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    if (error)
        throw failure("cannot find", path, error.value());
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
    const std::filesystem::path lock = beside(target, lock_suffix);
    fFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode_for_new_file());
    if (fFd < 0)
        throw failure("cannot lock the settings with", lock, errno);
    while (flock(fFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fFd);
            throw failure("cannot lock the settings with", lock, error);
        }
    }
}

WriterLock::~WriterLock()
{
    close(fFd);
}

void replace_file(const std::filesystem::path& target, const std::string& text)
{
    remove_stale_temporaries(target);
    struct stat st;
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_for_new_file();
    std::string temporary = beside(target, temporary_pattern).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw failure("cannot create a file beside", target, errno);
    bool closed = false;
    try {
        write_all(fd, text, target);
        if (fchmod(fd, mode) != 0 || fsync(fd) != 0)
            throw failure("cannot write", target, errno);
        closed = true;
        if (close(fd) != 0)
            throw failure("cannot write", target, errno);
    } catch (...) {
        if (!closed)
            close(fd);
        unlink(temporary.c_str());
        throw;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw failure("cannot write", target, error);
    }
    sync_directory(target.parent_path());
}
