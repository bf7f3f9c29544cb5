#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// An animation's bytes as they are made, kept in a file rather than in memory,
// so that a long run holds no more than a frame. The header is written first
// and patched once the length is known. The file is the output's own where
// that is a regular file; for a stream (a pipe, a FIFO), which cannot be
// patched, it is an unnamed temporary file whose bytes are then copied out.
class AnimationSpool {
public:
    // A temporary file in TMPDIR. Throws std::runtime_error when none can be
    // made.
    AnimationSpool();
    // Writes into `fd`, a regular file from its start, which the caller keeps
    // and closes; `shown` names it in messages.
    AnimationSpool(int fd, std::string shown);
    ~AnimationSpool();
    AnimationSpool(const AnimationSpool&) = delete;
    AnimationSpool& operator=(const AnimationSpool&) = delete;

    uint64_t size() const { return fSize; }
    void append(const void* data, size_t size);
    // Overwrites bytes already appended.
    void patch(uint64_t offset, const void* data, size_t size);
    // Whether the bytes are already in the output's own file.
    bool in_place() const { return !fOwned; }
    // Gives every byte, in order and in pieces, to `out`.
    void copy_to(const std::function<void(const void*, size_t)>& out);

private:
    void flush();
    [[noreturn]] void fail(int error) const;

    int fFd = -1;
    bool fOwned = true;
    std::string fShown; // the output, when the file is its own
    uint64_t fSize = 0;
    uint64_t fFlushed = 0; // bytes already in the file; the rest wait in fBuffer
    unsigned char* fBuffer = nullptr;
    size_t fBuffered = 0;
};
