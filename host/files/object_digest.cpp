/*
 * Computes an XXH3 128-bit hash over an ELF file's header, its program header table and the file
 * bytes of its PT_LOAD segments, in table order. loaded_digest maps the file privately and hands
 * the bytes to digest_of, which clears the section header fields in place before hashing. Each
 * failure on the way gives an empty string.
 */
#include "files/object_digest.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr size_t hex_digits_per_byte = 2;

// The digest of the `size` bytes at `bytes`, which this function may change.
std::string digest_of(unsigned char* bytes, size_t size)
{
    if (size < sizeof(ElfW(Ehdr)))
        return "";
    // e_phoff is compared with size first, so that size - e_phoff cannot wrap below zero.
    auto* header = reinterpret_cast<ElfW(Ehdr)*>(bytes);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_phentsize != sizeof(ElfW(Phdr))
        || header->e_phoff > size || uint64_t(header->e_phnum) * sizeof(ElfW(Phdr)) > size - header->e_phoff)
        return "";
    // What strip changes, and the loader never reads.
    header->e_shoff = 0;
    header->e_shentsize = 0;
    header->e_shnum = 0;
    header->e_shstrndx = 0;
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    XXH3_128bits_update(&state, header, sizeof *header);
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(bytes + header->e_phoff);
    XXH3_128bits_update(&state, segments, header->e_phnum * sizeof(ElfW(Phdr)));
    // Other segment types add no bytes of their own here; only their table entries are hashed.
    for (int i = 0; i < header->e_phnum; i++) {
        const ElfW(Phdr)& segment = segments[i];
        if (segment.p_type != PT_LOAD)
            continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return "";
        // A segment that starts at offset 0 takes in the ELF header again, which is why the fields
        // were cleared in the mapped bytes and not in a copy.
        XXH3_128bits_update(&state, bytes + segment.p_offset, segment.p_filesz);
    }
    // The canonical form is big-endian, so the text does not depend on the machine's byte order;
    // its 16 bytes give 32 digits.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    std::string text;
    for (const unsigned char byte : canonical.digest) {
        char digits[hex_digits_per_byte + 1];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

} // namespace

std::string loaded_digest(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    struct stat st;
    std::string digest;
    // mmap refuses a length of zero, so an empty file keeps the empty digest.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // A private copy, so that the header can be changed in place.
        void* bytes = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (bytes != MAP_FAILED) {
            digest = digest_of(static_cast<unsigned char*>(bytes), size_t(st.st_size));
            munmap(bytes, size_t(st.st_size));
        }
    }
    close(fd);
    return digest;
}
