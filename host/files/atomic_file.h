#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A new version of a file, written beside it and moved over it whole: a
// reader sees the old file or the new one, and a run that is killed or fails
// leaves the old one as it was. Where the filesystem allows, the new file has
// no name until it is committed (O_TMPFILE), so that a kill leaves nothing
// behind; elsewhere it is named .NAME.moteswarm-XXXXXX. Such names left by a
// killed run are removed by the next AtomicFile beside the same target; a
// writer holds a lock on its file, so that files still being written are
// left alone.
class AtomicFile {
public:
    // `target` is the path to replace, links already followed; `shown` names
    // it in messages; `mode` is the new file's permission bits. Throws
    // std::runtime_error naming `shown` and the reason.
    AtomicFile(std::filesystem::path target, std::string shown, mode_t mode);
    // Discards the new file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return fTarget; }
    int fd() const { return fFd; }

    // Appends bytes; a call that a signal interrupts is continued.
    void write(const void* data, size_t size);
    // Syncs the file, moves it over the target and syncs the directory.
    void commit();

    // Moves every file into place, or none: each old file is first kept (a
    // hard link, or a copy where the filesystem makes none), and when one
    // cannot be moved, those already moved are put back as they were. The
    // message then names the outputs left new and those left as they were.
    // `before_moving` runs once every file is synced, before the first moves:
    // the last point where the commit can still be called off by throwing.
    static void commit_all(const std::vector<AtomicFile*>& files, const std::function<void()>& before_moving = {});

    // Throws std::runtime_error naming `shown` when `target`, links already
    // followed, could be written but never replaced: another user's file in a
    // sticky folder, an immutable or append-only file or folder.
    static void check_replaceable(const std::filesystem::path& target, const std::string& shown);
    // The permission bits a new file gets: 0666 less the umask.
    static mode_t new_file_mode();
    // Removes the files of our pattern beside `target` that no live writer
    // holds, as the constructor does: a run calls it as it starts.
    static void remove_stale(const std::filesystem::path& target);

private:
    void open_unnamed();
    void open_named();
    // Syncs and gives the file a name beside the target, ready to be renamed.
    void prepare();
    [[noreturn]] void fail(const std::string& what, int error) const;

    std::filesystem::path fTarget;
    std::string fShown;
    std::string fTemporary; // the new file's name while it has one
    int fFd = -1;
    bool fUnnamed = false;
    bool fCommitted = false;
};

// The path `name` ends at once every symbolic link is followed, also a last
// link whose target does not exist yet (writing there creates the target).
// Directories in the result are canonical. When `descriptor` is given and a
// link on the way is one of this process's descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), it is set to N and the walk stops there.
// Throws std::runtime_error when the links loop.
std::filesystem::path followed_links(const std::filesystem::path& name, int* descriptor = nullptr);
