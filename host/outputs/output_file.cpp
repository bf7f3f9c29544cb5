#include "outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* temporary_mark = ".moteswarm-XXXXXX";
constexpr mode_t new_file_mode = 0666;

std::runtime_error failure(const std::string& what, const std::string& path, int error)
{
    return std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

mode_t mode_for_new_file()
{
    const mode_t mask = umask(0);
    umask(mask);
    return new_file_mode & ~mask;
}

// The file a write to `name` ends in: links followed as far as they go.
std::string resolved(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(name), error);
    return error ? name : path.string();
}

void sync_directory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

OutputFile::OutputFile(const std::string& name) : fName(name)
{
    if (name == standard_output) {
        fKind = Kind::standard_output;
        struct stat st;
        if (fstat(STDOUT_FILENO, &st) != 0)
            throw failure("cannot write", "standard output", errno);
        return;
    }
    fTarget = resolved(name);
    struct stat st;
    if (stat(fTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw std::runtime_error("cannot write " + name + ": it is a directory");
        if (!S_ISREG(st.st_mode)) {
            fKind = Kind::in_place;
            return;
        }
        fMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw failure("cannot write", name, errno);
    } else {
        fMode = mode_for_new_file();
    }
    const std::string dir = std::filesystem::path(fTarget).parent_path().string();
    if (stat(dir.c_str(), &st) != 0)
        throw failure("cannot write", name, errno);
    if (!S_ISDIR(st.st_mode))
        throw failure("cannot write", name, ENOTDIR);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        throw failure("cannot write " + name + ": cannot create a file in", dir, errno);
}

OutputFile::~OutputFile()
{
    if (fFd >= 0 && fKind != Kind::standard_output)
        close(fFd);
    if (!fTemporary.empty() && !fCommitted)
        unlink(fTemporary.c_str());
}

bool OutputFile::same_file(const OutputFile& other) const
{
    if (fKind == Kind::standard_output || other.fKind == Kind::standard_output)
        return fKind == other.fKind;
    struct stat a, b;
    if (stat(fTarget.c_str(), &a) == 0 && stat(other.fTarget.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return fTarget == other.fTarget;
}

void OutputFile::open()
{
    switch (fKind) {
    case Kind::standard_output:
        fFd = STDOUT_FILENO;
        return;
    case Kind::in_place:
        fFd = ::open(fTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fFd < 0)
            fail("cannot write", errno);
        return;
    case Kind::replaced: {
        const std::filesystem::path target(fTarget);
        std::string name = (target.parent_path() / ("." + target.filename().string() + temporary_mark)).string();
        fFd = mkostemp(name.data(), O_CLOEXEC);
        if (fFd < 0)
            fail("cannot create a file beside", errno);
        fTemporary = name;
        if (fchmod(fFd, fMode) != 0)
            fail("cannot write", errno);
        return;
    }
    }
}

void OutputFile::write(const void* data, size_t size)
{
    if (fFd < 0)
        open();
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fFd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            throw WriteClosed {};
        if (n < 0)
            fail("cannot write", errno);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void OutputFile::commit()
{
    if (fFd < 0)
        open();
    if (fKind != Kind::replaced) {
        fCommitted = true;
        return;
    }
    if (fsync(fFd) != 0)
        fail("cannot write", errno);
    const int closed = close(fFd);
    fFd = -1;
    if (closed != 0)
        fail("cannot write", errno);
    if (rename(fTemporary.c_str(), fTarget.c_str()) != 0)
        fail("cannot write", errno);
    fCommitted = true;
    sync_directory(std::filesystem::path(fTarget).parent_path().string());
}

void OutputFile::fail(const char* what, int error) const
{
    throw failure(what, fKind == Kind::standard_output ? "standard output" : fName, error);
}
