#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class AtomicFile;

// One output of a run, which must never be left half written. A regular file
// (or a missing one) is written as an AtomicFile and moved over the path only
// once complete: until then, and after any failure or stop, whatever was at
// the path stays as it was. A standard stream ("-", /dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written in place to the descriptor, never renamed over,
// as is a FIFO or a device, which renaming would destroy. Symbolic links are
// followed, also one whose target does not exist yet, so the link is kept.
class OutputFile {
public:
    static constexpr const char* standard_output = "-";

    // Checks that the output can be written (its directory exists and is
    // writable, it is not a directory or a socket) and opens a FIFO or a
    // device, so that a run fails before its first frame rather than after
    // its last. Throws std::runtime_error naming the path and the reason,
    // and StopRequested when a stop signal comes while a FIFO waits for its
    // reader.
    explicit OutputFile(const std::string& name);
    // Removes the new file unless commit() succeeded.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& name() const { return fName; }
    // True when two outputs would land in the same file or stream.
    bool same_file(const OutputFile& other) const;
    bool is_stream() const { return fKind == Kind::stream; }

    // Appends bytes. Throws std::runtime_error with the path and strerror;
    // WriteClosed when the reader of a stream or a FIFO has gone;
    // StopRequested when a stop signal comes while a write blocks.
    void write(const void* data, size_t size);
    // For a regular file, the descriptor of the new file that commit_all()
    // moves into place, for a writer that writes at offsets (pwrite) rather
    // than through write(); -1 for a stream, a FIFO or a device. Throws as
    // write() does.
    int seekable_fd();
    // Moves every replaced file of `files` into place, all or none.
    static void commit_all(const std::vector<OutputFile*>& files);

private:
    enum class Kind { replaced, in_place, stream };

    [[noreturn]] void fail(const char* what, int error) const;

    std::string fName;
    Kind fKind = Kind::replaced;
    std::string fTarget; // the file to replace or write, links followed
    mode_t fMode = 0;
    dev_t fDevice = 0; // what the output is, to find two that meet
    ino_t fInode = 0;
    int fFd = -1;
    std::unique_ptr<AtomicFile> fReplacement;
};

// The reader went away (EPIPE): nothing to tell it, and no one to tell.
struct WriteClosed {};
