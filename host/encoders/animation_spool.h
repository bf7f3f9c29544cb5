#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// An animation's bytes as they are made, kept in an unnamed temporary file
// rather than in memory, so that a long run holds no more than a frame. The
// header is written first and patched once the length is known; the whole is
// then copied to its output, which need not be seekable (a pipe, a FIFO).
class AnimationSpool {
public:
    // Throws std::runtime_error when no temporary file can be made.
    AnimationSpool();
    ~AnimationSpool();
    AnimationSpool(const AnimationSpool&) = delete;
    AnimationSpool& operator=(const AnimationSpool&) = delete;

    uint64_t size() const { return fSize; }
    void append(const void* data, size_t size);
    // Overwrites bytes already appended.
    void patch(uint64_t offset, const void* data, size_t size);
    // Gives every byte, in order and in pieces, to `out`.
    void copy_to(const std::function<void(const void*, size_t)>& out);

private:
    void flush();
    [[noreturn]] static void fail(int error);

    int fFd = -1;
    uint64_t fSize = 0;
    uint64_t fFlushed = 0; // bytes already in the file; the rest wait in fBuffer
    unsigned char* fBuffer = nullptr;
    size_t fBuffered = 0;
};
