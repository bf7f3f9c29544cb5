#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace {

constexpr const char* temporary_mark = ".moteswarm-";
constexpr size_t temporary_random = 6;
constexpr const char* random_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr mode_t created_mode = 0666;
constexpr int max_links_followed = 40;
constexpr int max_name_attempts = 100;

std::runtime_error failure(const std::string& what, const std::string& shown, int error)
{
    return std::runtime_error(what + " " + shown + ": " + std::strerror(error));
}

std::string temporary_prefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + temporary_mark;
}

// A free name of our pattern beside `target`, for link() or linkat().
std::string random_name(const std::filesystem::path& target)
{
    static std::random_device source;
    std::string name = temporary_prefix(target);
    std::uniform_int_distribution<size_t> pick(0, std::strlen(random_characters) - 1);
    for (size_t i = 0; i < temporary_random; i++)
        name += random_characters[pick(source)];
    return (target.parent_path() / name).string();
}

// Files of our pattern beside `target` that no live writer holds: left by a
// run that was killed.
void remove_stale_temporaries(const std::filesystem::path& target)
{
    const std::string prefix = temporary_prefix(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + temporary_random || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(entry.path().c_str(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            unlink(entry.path().c_str());
        close(fd);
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

// Our own new file, which only a run removing stale files (for a moment) or
// a process that opened it on purpose holds: never waited for, so that a
// holder that stops cannot stop the writer.
bool lock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A hard link to the file now at `target`, locked, so that it can be put
// back; empty when there is no file or the filesystem makes no links.
struct Backup {
    std::string name;
    int fd = -1;
    bool existed = false;
};

Backup back_up(const std::filesystem::path& target)
{
    Backup backup;
    struct stat st;
    backup.existed = lstat(target.c_str(), &st) == 0;
    if (!backup.existed)
        return backup;
    for (int attempt = 0; attempt < max_name_attempts; attempt++) {
        const std::string name = random_name(target);
        if (link(target.c_str(), name.c_str()) == 0) {
            backup.name = name;
            backup.fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (backup.fd >= 0)
                flock(backup.fd, LOCK_EX | LOCK_NB);
            return backup;
        }
        if (errno != EEXIST)
            return backup;
    }
    return backup;
}

void discard(Backup& backup)
{
    if (!backup.name.empty())
        unlink(backup.name.c_str());
    if (backup.fd >= 0)
        close(backup.fd);
    backup = Backup {};
}

// The descriptor directories of this process, as /proc/self/fd and
// /dev/fd resolve.
bool names_a_descriptor(const std::filesystem::path& path, int* descriptor)
{
    const std::string dir = path.parent_path().string();
    const std::string own = "/proc/" + std::to_string(getpid());
    const std::string thread = own + "/task/" + std::to_string(gettid());
    if (dir != own + "/fd" && dir != thread + "/fd")
        return false;
    const std::string number = path.filename().string();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return false;
    *descriptor = std::atoi(number.c_str());
    return true;
}

} // namespace

std::filesystem::path followed_links(const std::filesystem::path& name, int* descriptor)
{
    std::filesystem::path path = std::filesystem::absolute(name);
    for (int hops = 0; hops <= max_links_followed; hops++) {
        std::error_code error;
        const std::filesystem::path dir = std::filesystem::weakly_canonical(path.parent_path(), error);
        if (!error && !path.filename().empty())
            path = dir / path.filename();
        if (descriptor != nullptr && names_a_descriptor(path, descriptor))
            return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0)
            return path;
        const std::filesystem::path next(std::string(link, size_t(n)));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    throw failure("cannot follow", name.string(), ELOOP);
}

void AtomicFile::remove_stale(const std::filesystem::path& target) { remove_stale_temporaries(target); }

mode_t AtomicFile::new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return created_mode & ~mask;
}

AtomicFile::AtomicFile(std::filesystem::path target, std::string shown, mode_t mode)
    : fTarget(std::move(target)), fShown(std::move(shown))
{
    remove_stale_temporaries(fTarget);
    open_unnamed();
    if (fFd < 0)
        open_named();
    if (fchmod(fFd, mode) != 0)
        fail("cannot write", errno);
}

AtomicFile::~AtomicFile()
{
    if (!fTemporary.empty() && !fCommitted)
        unlink(fTemporary.c_str());
    if (fFd >= 0)
        close(fFd);
}

void AtomicFile::open_unnamed()
{
    // Linked into place through /proc, which must be there.
    if (access("/proc/self/fd", X_OK) != 0)
        return;
    const std::filesystem::path dir = fTarget.parent_path();
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, created_mode);
    if (fd < 0) {
        // Filesystems without unnamed files say so in one of these ways.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return;
        fail("cannot create a file beside", errno);
    }
    fFd = fd;
    fUnnamed = true;
}

void AtomicFile::open_named()
{
    for (int attempt = 0; attempt < max_name_attempts; attempt++) {
        std::string name = (fTarget.parent_path() / (temporary_prefix(fTarget) + "XXXXXX")).string();
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            fail("cannot create a file beside", errno);
        // A run that removes stale files may have taken this one before
        // the lock was held: then take another.
        struct stat st;
        if (lock(fd) && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            fFd = fd;
            fTemporary = name;
            return;
        }
        close(fd);
    }
    fail("cannot create a file beside", EEXIST);
}

void AtomicFile::write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fFd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write", errno);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void AtomicFile::prepare()
{
    if (fsync(fFd) != 0)
        fail("cannot write", errno);
    if (!fUnnamed || !fTemporary.empty())
        return;
    lock(fFd);
    const std::string self = "/proc/self/fd/" + std::to_string(fFd);
    for (int attempt = 0; attempt < max_name_attempts; attempt++) {
        const std::string name = random_name(fTarget);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            fTemporary = name;
            return;
        }
        if (errno != EEXIST)
            fail("cannot write", errno);
    }
    fail("cannot write", EEXIST);
}

void AtomicFile::commit() { commit_all({ this }); }

void AtomicFile::commit_all(const std::vector<AtomicFile*>& files)
{
    for (AtomicFile* file : files)
        file->prepare();
    // One file needs no backup: its rename is the whole change.
    std::vector<Backup> backups(files.size());
    if (files.size() > 1) {
        for (size_t i = 0; i < files.size(); i++)
            backups[i] = back_up(files[i]->fTarget);
    }
    size_t moved = 0;
    int error = 0;
    for (; moved < files.size(); moved++) {
        if (rename(files[moved]->fTemporary.c_str(), files[moved]->fTarget.c_str()) != 0) {
            error = errno;
            break;
        }
        files[moved]->fTemporary.clear();
        files[moved]->fCommitted = true;
    }
    if (moved < files.size()) {
        for (size_t i = 0; i < moved; i++) {
            if (!backups[i].name.empty() && rename(backups[i].name.c_str(), files[i]->fTarget.c_str()) == 0)
                backups[i].name.clear();
            else if (!backups[i].existed)
                unlink(files[i]->fTarget.c_str());
        }
    }
    for (Backup& backup : backups)
        discard(backup);
    if (moved < files.size())
        files[moved]->fail("cannot write", error);
    for (AtomicFile* file : files)
        sync_directory(file->fTarget.parent_path());
}

void AtomicFile::fail(const std::string& what, int error) const { throw failure(what, fShown, error); }
