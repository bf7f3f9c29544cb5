/*
 * Builds a file's replacement beside it and renames it over the target once its bytes are synced.
 * The constructor clears leftovers and opens an unnamed file or, failing that, a named and locked
 * one; write() appends, prepare() syncs and names it, and commit_all() renames a group, undoing
 * the renames made when one fails. A lock tells a live writer's temporary from a leftover, and
 * fTemporary tells the destructor whether a name is left to unlink. Targets need followed_links()
 * first, since a rename replaces a link and not the file behind it.
 */
#include "files/atomic_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

constexpr const char* temporary_mark = ".moteswarm-";
// As many as the X's that mkostemp() fills in, so that names made either way have the length
// remove_stale_temporaries() looks for.
constexpr size_t temporary_random = 6;
constexpr const char* random_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr mode_t created_mode = 0666;
constexpr int max_links_followed = 40;
constexpr int max_name_attempts = 100;
constexpr size_t copy_buffer_size = 64 * 1024;
constexpr int cap_fowner_bit = 3; // CAP_FOWNER in the capability sets

std::runtime_error failure(const std::string& what, const std::string& shown, int error)
{
    return std::runtime_error(what + " " + shown + ": " + std::strerror(error));
}

// For /data/a.png this gives ".a.png.moteswarm-", to which a full name adds six characters.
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
    // A folder that cannot be opened gives an empty loop, so a failed clean-up does not stop the
    // caller here.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + temporary_random || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // O_NONBLOCK keeps a FIFO of such a name from stalling the open, and O_NOFOLLOW passes
        // over symbolic links.
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        // A file whose lock is held is skipped without waiting. Inode and device are compared once
        // the lock is ours, because the name may have gone, or come to stand for another file,
        // since the open.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(entry.path().c_str(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            unlink(entry.path().c_str());
        close(fd);
    }
}

// Makes the renames in `dir` last through a crash, which syncing the files alone does not.
// Failures are ignored: the files are already in place by then.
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

// The file now at `target`, kept under a name of our pattern beside it and
// locked, so that it can be put back: a hard link, or a copy where the
// filesystem makes no links. `existed` is false when there was no file.
struct Backup {
    // Empty when there is no name to unlink.
    std::string name;
    // Holds the lock for as long as it is open.
    int fd = -1;
    bool existed = false;
};

// The errors that mean no link can be made here whatever the name, EMLINK being a file that
// already has as many as it may; they lead to a copy instead.
bool links_refused(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS; }

// Copies the bytes, the permission bits and the times of `source` into the
// new file `fd`.
bool copy_into(int fd, int source, const struct stat& st)
{
    char buffer[copy_buffer_size];
    for (;;) {
        const ssize_t n = read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
    }
    // Set after the last byte, since writing would change the modification time again.
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    return fchmod(fd, st.st_mode & 07777) == 0 && futimens(fd, times) == 0 && fsync(fd) == 0;
}

// Throws std::runtime_error when the old file can be kept neither way.
Backup back_up(const std::filesystem::path& target, const std::string& shown)
{
    // With no old file, the Backup returned has `existed` false and no name, which tells the
    // rollback to unlink the new file instead of renaming an old one back.
    Backup backup;
    struct stat st;
    backup.existed = lstat(target.c_str(), &st) == 0;
    if (!backup.existed)
        return backup;
    // Starts as EEXIST so that the loop runs at all; after that only a name already taken leads to
    // another attempt.
    int error = EEXIST;
    for (int attempt = 0; attempt < max_name_attempts && error == EEXIST; attempt++) {
        const std::string name = random_name(target);
        if (link(target.c_str(), name.c_str()) == 0) {
            backup.name = name;
            // The link shares the target's inode, so this lock lies on the old file itself. It
            // keeps another run's clean-up from taking the backup for a leftover; failing to get
            // it does not fail the backup.
            backup.fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (backup.fd >= 0)
                flock(backup.fd, LOCK_EX | LOCK_NB);
            return backup;
        }
        error = errno;
    }
    if (links_refused(error)) {
        std::string name = (target.parent_path() / (temporary_prefix(target) + "XXXXXX")).string();
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        const int source = open(target.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        bool copied = fd >= 0 && source >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && copy_into(fd, source, st);
        // Kept before close() and unlink() can change errno, for the message below.
        error = errno;
        if (source >= 0)
            close(source);
        if (copied) {
            backup.name = name;
            backup.fd = fd;
            return backup;
        }
        if (fd >= 0) {
            unlink(name.c_str());
            close(fd);
        }
    }
    throw std::runtime_error("cannot write " + shown
        + ": its old file cannot be kept to put back if the run fails: " + std::strerror(error));
}

// The name goes before the descriptor, so the lock lasts as long as the name does. The reset makes
// a second call do nothing.
void discard(Backup& backup)
{
    if (!backup.name.empty())
        unlink(backup.name.c_str());
    if (backup.fd >= 0)
        close(backup.fd);
    backup = Backup {};
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The attribute flags of `path` (immutable, append-only...), or 0 where the
// filesystem has none.
int attribute_flags(const std::filesystem::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0) {
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
            flags = 0;
        close(fd);
    }
    return flags;
}

// Whether this process may remove other users' files from sticky folders,
// as root usually may.
bool may_remove_others_files()
{
    const std::string status = [] {
        std::string text;
        if (FILE* file = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, file) != nullptr)
                text += line;
            std::fclose(file);
        }
        return text;
    }();
    const size_t at = status.find("CapEff:");
    // Without that line, as where /proc is not mounted, being root decides.
    if (at == std::string::npos)
        return geteuid() == 0;
    const unsigned long long effective = std::strtoull(status.c_str() + at + std::strlen("CapEff:"), nullptr, 16);
    // The set is a hexadecimal mask: 0000000000000008 has bit 3 and gives true, while
    // 0000000000000007 gives false.
    return ((effective >> cap_fowner_bit) & 1U) != 0;
}

// The descriptor directories of this process, as /proc/self/fd and
// /dev/fd resolve.
bool names_a_descriptor(const std::filesystem::path& path, int* descriptor)
{
    // Compares text, so the folder must be canonical already, as followed_links() makes it. In
    // process 1234, /dev/fd/1 arrives here as /proc/1234/fd/1 and sets 1.
    const std::string dir = path.parent_path().string();
    const std::string own = "/proc/" + std::to_string(getpid());
    const std::string thread = own + "/task/" + std::to_string(gettid());
    if (dir != own + "/fd" && dir != thread + "/fd")
        return false;
    const std::string number = path.filename().string();
    // Nine digits at most keep the number within an int.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return false;
    *descriptor = std::atoi(number.c_str());
    return true;
}

} // namespace

std::filesystem::path followed_links(const std::filesystem::path& name, int* descriptor)
{
    std::filesystem::path path = std::filesystem::absolute(name);
    // Forty links may be followed, the last turn being there to find that the path is no longer a
    // link; a forty-first ends in ELOOP.
    for (int hops = 0; hops <= max_links_followed; hops++) {
        std::error_code error;
        // Only the folder is resolved, so that the last name is still there for readlink() to
        // examine. The weak form accepts folders that do not exist.
        const std::filesystem::path dir = std::filesystem::weakly_canonical(path.parent_path(), error);
        if (!error && !path.filename().empty())
            path = dir / path.filename();
        // Asked before readlink(), which would go on to the file or pipe behind the descriptor.
        if (descriptor != nullptr && names_a_descriptor(path, descriptor))
            return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        // Fails both for a name that is no link and for one that does not exist; either ends the
        // walk.
        if (n < 0)
            return path;
        const std::filesystem::path next(std::string(link, size_t(n)));
        // A relative link counts from the folder that holds it: /a/b pointing to ../c gives
        // /a/../c, which the next turn makes /c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    throw failure("cannot follow", name.string(), ELOOP);
}

void AtomicFile::check_replaceable(const std::filesystem::path& target, const std::string& shown)
{
    const std::filesystem::path dir = target.parent_path();
    struct stat folder, file;
    if (stat(dir.c_str(), &folder) != 0)
        return;
    const int folder_flags = attribute_flags(dir);
    if ((folder_flags & FS_IMMUTABLE_FL) != 0)
        throw std::runtime_error("cannot write " + shown + ": its folder " + dir.string() + " is immutable");
    if ((folder_flags & FS_APPEND_FL) != 0)
        throw std::runtime_error("cannot write " + shown + ": its folder " + dir.string()
            + " is append-only: no file in it can be replaced");
    // With no file there yet, there is nothing to replace, and the folder's own flags have been
    // checked.
    if (lstat(target.c_str(), &file) != 0)
        return;
    // Reading the flags means opening the file, so FIFOs and devices are left unopened.
    const int flags = S_ISREG(file.st_mode) ? attribute_flags(target) : 0;
    if ((flags & FS_IMMUTABLE_FL) != 0)
        throw std::runtime_error("cannot write " + shown + ": it is immutable");
    if ((flags & FS_APPEND_FL) != 0)
        throw std::runtime_error("cannot write " + shown + ": it is append-only");
    // In a sticky folder only the file's owner, the folder's, or a process
    // with CAP_FOWNER may rename over it or unlink it.
    if ((folder.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid() && folder.st_uid != geteuid()
        && !may_remove_others_files())
        throw std::runtime_error("cannot write " + shown + ": it belongs to another user, in the sticky folder "
            + dir.string() + ", where only its owner may replace it");
}

void AtomicFile::remove_stale(const std::filesystem::path& target) { remove_stale_temporaries(target); }

mode_t AtomicFile::new_file_mode()
{
    // umask() tells the mask only by replacing it, so the old one is put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return created_mode & ~mask;
}

AtomicFile::AtomicFile(std::filesystem::path target, std::string shown, mode_t mode)
    : fTarget(std::move(target)), fShown(std::move(shown))
{
    remove_stale_temporaries(fTarget);
    open_unnamed();
    // open_unnamed() returns with fFd still -1 where unnamed files cannot be used, and throws on
    // other errors.
    if (fFd < 0)
        open_named();
    // Set explicitly, because mkostemp() creates files as 0600 and open() takes the umask off.
    if (fchmod(fFd, mode) != 0)
        fail("cannot write", errno);
}

AtomicFile::~AtomicFile()
{
    // A file that never got a name vanishes when its descriptor closes, so only a name needs
    // removing.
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
    // O_TMPFILE takes a folder, not a file name. The target's own is used because links and
    // renames cannot cross filesystems.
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
        // A link count of zero shows that the name was removed between its creation and the lock.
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
    // Comes before any rename, so that a crash cannot leave the target naming a file whose bytes
    // never reached the disk.
    if (fsync(fFd) != 0)
        fail("cannot write", errno);
    // A file from open_named() has its name and lock already, and so does an unnamed one that an
    // earlier call linked.
    if (!fUnnamed || !fTemporary.empty())
        return;
    // Locked while still unnamed, since from linkat() on another run's clean-up can find it.
    lock(fFd);
    const std::string self = "/proc/self/fd/" + std::to_string(fFd);
    for (int attempt = 0; attempt < max_name_attempts; attempt++) {
        const std::string name = random_name(fTarget);
        // AT_SYMLINK_FOLLOW makes the link point to the open file rather than to its entry in
        // /proc.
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

void AtomicFile::commit_all(const std::vector<AtomicFile*>& files, const std::function<void()>& before_moving)
{
    // Every file is synced and named before the first rename, so that an error such as a full disk
    // shows while all targets are still the old ones.
    for (AtomicFile* file : files)
        file->prepare();
    if (before_moving)
        before_moving();
    // One file needs no backup: its rename is the whole change. A backup that
    // cannot be made fails the commit before anything moves.
    std::vector<Backup> backups(files.size());
    try {
        if (files.size() > 1) {
            for (size_t i = 0; i < files.size(); i++)
                backups[i] = back_up(files[i]->fTarget, files[i]->fShown);
        }
    } catch (const std::runtime_error& e) {
        for (Backup& backup : backups)
            discard(backup);
        if (files.size() == 1)
            throw;
        std::vector<std::string> names;
        for (const AtomicFile* file : files)
            names.push_back(file->fShown);
        throw std::runtime_error(std::string(e.what()) + "; left as they were: " + joined(names));
    }
    // Counts the renames made and, after a failure, is the index of the file that failed. With
    // three files and the second failing it is 1: file 0 is put back, and files 1 and 2 were not
    // changed.
    size_t moved = 0;
    int error = 0;
    for (; moved < files.size(); moved++) {
        if (rename(files[moved]->fTemporary.c_str(), files[moved]->fTarget.c_str()) != 0) {
            error = errno;
            break;
        }
        // The rename used up the temporary name, so the destructor must not unlink it.
        files[moved]->fTemporary.clear();
        files[moved]->fCommitted = true;
    }
    std::vector<std::string> left_new, left_old;
    if (moved < files.size()) {
        for (size_t i = 0; i < files.size(); i++) {
            bool restored = i >= moved;
            // An old file comes back by renaming its backup over the new one; where there was
            // none, unlinking the new file brings back its absence.
            if (!restored && backups[i].existed)
                restored = rename(backups[i].name.c_str(), files[i]->fTarget.c_str()) == 0;
            else if (!restored)
                restored = unlink(files[i]->fTarget.c_str()) == 0;
            // The backup's name went with the rename, which leaves discard() only the descriptor
            // to close.
            if (restored && i < moved)
                backups[i].name.clear();
            (restored ? left_old : left_new).push_back(files[i]->fShown);
        }
    }
    for (Backup& backup : backups)
        discard(backup);
    if (moved < files.size()) {
        const std::string what = failure("cannot write", files[moved]->fShown, error).what();
        if (files.size() == 1)
            throw std::runtime_error(what);
        throw std::runtime_error(what + (left_new.empty() ? "" : "; left new: " + joined(left_new))
            + "; left as they were: " + joined(left_old));
    }
    // Reached only when all renames succeeded. Outputs may lie in different folders, so each one's
    // is synced, a shared folder more than once.
    for (AtomicFile* file : files)
        sync_directory(file->fTarget.parent_path());
}

void AtomicFile::fail(const std::string& what, int error) const { throw failure(what, fShown, error); }
