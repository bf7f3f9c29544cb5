/*
 * Checks, digests and opens shared objects, and turns each failure into an InputError that starts
 * with the caller's name for the file. Opening and digesting both pass through check_loadable
 * first, which reads the ELF headers with plain reads before anything is mapped. A handle from
 * open_shared_object then goes to shared_object_symbol, which closes it if the lookup fails.
 * program_directory stands apart and resolves the running executable's directory.
 */
#include "files/shared_object.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/input_error.h"
#include "files/object_digest.h"

namespace {

// dlerror clears the message as it returns it, so a second call for the same failure would give
// only the fallback text.
std::string last_dl_error()
{
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

// A short read counts as a failure, so a file that ends inside the structure is refused. pread
// leaves the descriptor's offset alone, so the reads can come in any order.
bool read_at(int fd, void* buffer, size_t size, off_t offset)
{
    return pread(fd, buffer, size, offset) == ssize_t(size);
}

// Why the file at `path` is not a shared object that dlopen can map on this
// machine, or empty. dlopen maps the segments a file's header names, and
// touching a page past the end of a truncated file raises SIGBUS, so a file
// whose segments reach past its end is refused before it gets there.
std::string unloadable_reason(const std::string& path, off_t size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    // The running program's own ELF header serves as the model for class, byte order and machine.
    ElfW(Ehdr) header;
    ElfW(Ehdr) own;
    const int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const bool own_read = self >= 0 && read_at(self, &own, sizeof own, 0);
    if (self >= 0)
        close(self);
    // The tests run from general to specific and the first that fails gives the reason; the later
    // ones rely on a header that was read whole.
    std::string reason;
    if (!read_at(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        reason = "it is not an ELF file";
    else if (!own_read || header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS]
        || header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine)
        reason = "it is built for another kind of machine";
    else if (header.e_type != ET_DYN)
        reason = "it is an ELF file but not a shared object";
    else if (header.e_phentsize != sizeof(ElfW(Phdr))
        || header.e_phoff + uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > uint64_t(size))
        reason = "it is truncated: its program headers reach past its end";
    // An empty reason means that all is well so far: a bad header skips the loop, and the first
    // bad segment ends it.
    for (int i = 0; reason.empty() && i < header.e_phnum; i++) {
        ElfW(Phdr) segment;
        // With e_phoff 64 and 56-byte entries, entry 2 is read at 176. A segment at offset 4096
        // with 8192 file bytes fails in a file of 10000, since only 5904 bytes follow the offset;
        // the message then says 12288 are needed.
        if (!read_at(fd, &segment, sizeof segment, off_t(header.e_phoff + uint64_t(i) * sizeof segment)))
            reason = "it cannot be read whole";
        else if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
            && (segment.p_offset > uint64_t(size) || segment.p_filesz > uint64_t(size) - segment.p_offset))
            reason = "it is truncated: " + std::to_string(size) + " bytes, where its segments need "
                + std::to_string(segment.p_offset + segment.p_filesz);
    }
    close(fd);
    return reason;
}

void check_loadable(const std::string& path, const std::string& what)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw InputError(what + ": " + std::strerror(errno));
    // This comes before the file is opened for reading, because opening a FIFO would wait for a
    // writer.
    if (!S_ISREG(st.st_mode))
        throw InputError(what + ": not a regular file");
    if (const std::string reason = unloadable_reason(path, st.st_size); !reason.empty())
        throw InputError(what + " is not a loadable shared object: " + reason);
}

} // namespace

std::string shared_object_digest(const std::string& path, const std::string& what)
{
    check_loadable(path, what);
    std::string digest = loaded_digest(path);
    // The file is opened anew for the digest, so it can still fail here although the checks
    // passed.
    if (digest.empty())
        throw InputError(what + " is not a loadable shared object: it cannot be read whole");
    return digest;
}

void* open_shared_object(const std::string& path, const std::string& what)
{
    check_loadable(path, what);
    // A name without a slash would make dlopen search the library path and
    // load another file: the object is the file named, here.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // Drops any message left by an earlier call, so that last_dl_error reports this one.
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw InputError(what + " is not a loadable shared object: " + last_dl_error());
    return handle;
}

void* shared_object_symbol(void* handle, const char* symbol, const std::string& what)
{
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        // The text is copied before dlclose, which may replace or free the loader's message. After
        // the throw the handle is closed and the caller must not use it again.
        const std::string error = last_dl_error();
        dlclose(handle);
        throw InputError(what + " has no " + symbol + ": " + error);
    }
    return address;
}

std::filesystem::path program_directory()
{
    std::error_code error;
    // The kernel keeps this link pointing at the executable itself, so neither argv[0] nor the
    // working directory matters.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("cannot find this program's own path: " + error.message());
    return self.parent_path();
}
