#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

// The file operations under the settings store: bounded reads that never
// block, the writers' lock and atomic replacement.

// What a settings file can sensibly hold; anything larger is refused unread.
inline constexpr size_t max_settings_size = 1 << 20;

struct FileText {
    std::string text;
    bool found = false;
    std::optional<std::string> problem; // why it cannot be read, naming it
};

// Reads at most max_settings_size bytes, without blocking on a FIFO and
// without reading a device without end.
FileText read_settings_file(const std::filesystem::path& path);

// Where a write to `path` lands: links followed, also one whose target does
// not exist yet. Throws InputError when that
// is neither a regular file nor missing, since replacing a device or a FIFO
// would destroy what the user named.
std::filesystem::path write_target(const std::filesystem::path& path);

// An advisory lock on a lock file beside `target`, held while it lives, so
// that one writer's read-modify-write never interleaves with another's. The
// wait for another writer is bounded: after a few seconds it throws
// std::runtime_error naming the process that holds the lock; a stop signal
// that comes while it waits throws StopRequested.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& target);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int fFd;
};

// Replaces `target` by `text` whole (see files/atomic_file.h), keeping its
// permission bits; call it under a WriterLock. Throws std::runtime_error
// naming the file.
void replace_file(const std::filesystem::path& target, const std::string& text);
