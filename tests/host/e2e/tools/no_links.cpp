// Preloaded into the program to play a filesystem without hard links or
// unnamed files (vfat, exfat, some FUSE mounts): link() and linkat() fail
// with EPERM, and open() with O_TMPFILE with EOPNOTSUPP. When REFUSED_RENAME
// names a path, a rename onto it fails with EIO, so that a commit can be made
// to fail half way.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool unnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

mode_t mode_of(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || unnamed(flags) ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int link(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

__attribute__((visibility("default"))) int linkat(int, const char*, int, const char*, int)
{
    errno = EPERM;
    return -1;
}

#define OPEN_SHIM(name)                                                                                                \
    __attribute__((visibility("default"))) int name(const char* path, int flags, ...)                                  \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        const mode_t mode = mode_of(flags, args);                                                                      \
        va_end(args);                                                                                                  \
        if (unnamed(flags)) {                                                                                          \
            errno = EOPNOTSUPP;                                                                                        \
            return -1;                                                                                                 \
        }                                                                                                              \
        return next<int (*)(const char*, int, ...)>(#name)(path, flags, mode);                                         \
    }
OPEN_SHIM(open)
OPEN_SHIM(open64)

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    const char* refused = std::getenv("REFUSED_RENAME");
    if (refused != nullptr && std::strcmp(refused, to) == 0) {
        errno = EIO;
        return -1;
    }
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}
}
