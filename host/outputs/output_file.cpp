/*
 * Writes one output either through an AtomicFile that replaces the target at commit, or straight
 * to a descriptor for streams, FIFOs and devices. The constructor settles which by following links
 * and looking at the target, and records device and inode so that same_file can compare outputs.
 * write and seekable_fd create the replacement when first needed, and commit_all moves the
 * finished ones into place together. Blocking calls on descriptors are retried after EINTR, with a
 * check for a stop request before each try.
 */
#include "outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/stop_signals.h"
#include "files/atomic_file.h"

namespace {

// Takes the error number as an argument, so that later calls that change errno cannot alter the
// message.
std::runtime_error failure(const std::string& what, const std::string& path, int error)
{
    return std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

} // namespace

OutputFile::OutputFile(const std::string& name) : fName(name)
{
    // Stays -1 unless the name stands for a descriptor that is already open.
    int descriptor = -1;
    if (name == standard_output)
        descriptor = STDOUT_FILENO;
    else
        fTarget = followed_links(name, &descriptor).string();
    struct stat st;
    if (descriptor >= 0) {
        fKind = Kind::stream;
        fFd = descriptor;
        if (fstat(fFd, &st) != 0)
            fail("cannot write", errno);
        // Device and inode together identify the stream, even where two outputs reach it by
        // different names.
        fDevice = st.st_dev;
        fInode = st.st_ino;
        return;
    }
    if (stat(fTarget.c_str(), &st) == 0) {
        fDevice = st.st_dev;
        fInode = st.st_ino;
        if (S_ISDIR(st.st_mode))
            throw std::runtime_error("cannot write " + name + ": it is a directory");
        if (S_ISSOCK(st.st_mode))
            throw std::runtime_error("cannot write " + name + ": it is a socket");
        if (!S_ISREG(st.st_mode)) {
            // Opened now, so that a device without a driver fails before the
            // first frame; a FIFO waits here for its reader.
            fKind = Kind::in_place;
            // FIXME: a stop signal that lands between the check and the
            // call waits for the call to return.
            const InterruptibleCalls interruptible;
            for (;;) {
                InterruptibleCalls::check();
                // O_NOCTTY keeps a terminal given as the output from becoming the controlling
                // terminal.
                fFd = ::open(fTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
                if (fFd >= 0)
                    return;
                if (errno != EINTR)
                    fail("cannot write", errno);
            }
        }
        // The replacement takes over the old file's permission bits: a mode of 0100644 gives 0644.
        fMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail("cannot write", errno);
    } else {
        fMode = AtomicFile::new_file_mode();
    }
    // The directory matters even for an existing file, because the replacement is a new entry
    // renamed within it. st is reused from here on; the target's identity was saved above.
    const std::string dir = std::filesystem::path(fTarget).parent_path().string();
    if (stat(dir.c_str(), &st) != 0)
        fail("cannot write", errno);
    if (!S_ISDIR(st.st_mode))
        fail("cannot write", ENOTDIR);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        throw failure("cannot write " + name + ": cannot create a file in", dir, errno);
    AtomicFile::check_replaceable(fTarget, name);
    // What a killed run left goes now, not only when this run gets as far.
    AtomicFile::remove_stale(fTarget);
}

OutputFile::~OutputFile()
{
    // A stream's descriptor was open before this object and stays open; only one opened here is
    // closed.
    if (fFd >= 0 && fKind == Kind::in_place)
        close(fFd);
}

bool OutputFile::same_file(const OutputFile& other) const
{
    // An inode of 0 marks a target that did not exist at construction. Two existing files match
    // through hard links as well, while two missing ones can only be compared by path.
    if (fInode != 0 && other.fInode != 0)
        return fDevice == other.fDevice && fInode == other.fInode;
    return fKind == Kind::replaced && other.fKind == Kind::replaced && fTarget == other.fTarget;
}

void OutputFile::write(const void* data, size_t size)
{
    // The replacement is made at the first write, so a run that fails before then has created no
    // new file.
    if (fKind == Kind::replaced) {
        if (!fReplacement)
            fReplacement = std::make_unique<AtomicFile>(fTarget, fName, fMode);
        fReplacement->write(data, size);
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    const InterruptibleCalls interruptible;
    while (size > 0) {
        InterruptibleCalls::check();
        const ssize_t n = ::write(fFd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Tested before the general failure, so that a reader who has gone gives WriteClosed and
        // not an error message.
        if (n < 0 && errno == EPIPE)
            throw WriteClosed {};
        if (n < 0)
            fail("cannot write", errno);
        // A pipe may take only part: if 4096 of 10000 bytes go, the next round offers the
        // remaining 5904.
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

int OutputFile::seekable_fd()
{
    if (fKind != Kind::replaced)
        return -1;
    // Shares the replacement with write, so both reach the same new file.
    if (!fReplacement)
        fReplacement = std::make_unique<AtomicFile>(fTarget, fName, fMode);
    return fReplacement->fd();
}

void OutputFile::commit_all(const std::vector<OutputFile*>& files)
{
    std::vector<AtomicFile*> replaced;
    for (OutputFile* file : files) {
        if (file->fKind != Kind::replaced)
            continue;
        // An output that got no bytes is still replaced, by an empty file.
        if (!file->fReplacement)
            file->fReplacement = std::make_unique<AtomicFile>(file->fTarget, file->fName, file->fMode);
        // The pointers are borrowed; each OutputFile keeps its replacement and must outlive the
        // commit.
        replaced.push_back(file->fReplacement.get());
    }
    // A stop that comes before the first file moves leaves every file as it
    // was; once they move, the run completes and says it was too late.
    AtomicFile::commit_all(replaced, [] { InterruptibleCalls::check(); });
    // Reached only when the commit returned without throwing.
    StopSignals::keep_work();
}

void OutputFile::fail(const char* what, int error) const
{
    // The user sees "standard output" where the name was "-".
    throw failure(what, fName == standard_output ? "standard output" : fName, error);
}
