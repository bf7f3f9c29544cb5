/*
 * Gathers appended bytes in a one-mebibyte buffer and writes them to a descriptor that is either a
 * temporary file of its own or one lent by the caller. fSize counts the bytes appended, fFlushed
 * those in the file and fBuffered those still waiting, so that between calls the first is the sum
 * of the other two. patch() and copy_to() flush first, since both work on the file and not on the
 * buffer. Reads and writes name their position, so the descriptor's own offset is neither used nor
 * moved.
 */
#include "encoders/animation_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Large enough that a frame rarely costs a system call of its own.
constexpr size_t buffer_size = size_t(1) << 20;

std::string temporary_directory()
{
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

} // namespace

AnimationSpool::AnimationSpool()
{
    const std::string dir = temporary_directory();
    // Unnamed where the filesystem allows, so that a killed run leaves
    // nothing; elsewhere named only for the moment it takes to unlink it.
    fFd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fFd < 0) {
        std::string name = dir + "/.moteswarm-animation-XXXXXX";
        fFd = mkostemp(name.data(), O_CLOEXEC);
        if (fFd < 0)
            fail(errno);
        unlink(name.c_str());
    }
    fBuffer = new unsigned char[buffer_size];
}

AnimationSpool::AnimationSpool(int fd, std::string shown) : fFd(fd), fOwned(false), fShown(std::move(shown))
{
    fBuffer = new unsigned char[buffer_size];
}

AnimationSpool::~AnimationSpool()
{
    delete[] fBuffer;
    if (fOwned && fFd >= 0)
        close(fFd);
}

void AnimationSpool::append(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // Flushed only when another byte needs the room: an append that exactly fills the buffer
        // leaves it full until the next call.
        if (fBuffered == buffer_size)
            flush();
        const size_t n = std::min(size, buffer_size - fBuffered);
        std::memcpy(fBuffer + fBuffered, bytes, n);
        fBuffered += n;
        fSize += n;
        bytes += n;
        size -= n;
    }
}

void AnimationSpool::patch(uint64_t offset, const void* data, size_t size)
{
    flush();
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fFd, bytes, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        bytes += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
}

void AnimationSpool::copy_to(const std::function<void(const void*, size_t)>& out)
{
    flush();
    for (uint64_t at = 0; at < fSize;) {
        // The flush left the buffer free, so it serves here for reading. The request is cut to
        // what remains below fSize, and a short read just makes a smaller piece.
        const ssize_t n = ::pread(fFd, fBuffer, size_t(std::min<uint64_t>(buffer_size, fSize - at)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            fail(EIO); // the file is shorter than what was written to it
        out(fBuffer, size_t(n));
        at += uint64_t(n);
    }
}

void AnimationSpool::flush()
{
    size_t done = 0;
    while (done < fBuffered) {
        const ssize_t n = ::pwrite(fFd, fBuffer + done, fBuffered - done, off_t(fFlushed));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        // A short write moves both counters by what was taken, and the next turn goes on from
        // there.
        done += size_t(n);
        fFlushed += uint64_t(n);
    }
    fBuffered = 0;
}

void AnimationSpool::fail(int error) const
{
    if (!fOwned)
        throw std::runtime_error("cannot write " + fShown + ": " + std::strerror(error));
    throw std::runtime_error(
        "cannot keep the animation in a temporary file in " + temporary_directory() + ": " + std::strerror(error));
}
