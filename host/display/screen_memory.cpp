/*
 * Maps anonymous memory with one huge page to spare, so that a start on a 2 MiB boundary lies
 * inside it wherever the kernel puts it. The object keeps the mapping itself, which is what is
 * unmapped, apart from the aligned start, which is what data() gives.
 */
#include "display/screen_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

// Where a huge page starts; memory taken at such a place can be one.
constexpr size_t huge_page = size_t(2) << 20;

} // namespace

ScreenMemory::ScreenMemory(size_t bytes)
{
    // Rounded up to whole huge pages: 8294400 bytes (1920 x 1080 at 4 bytes) become 8 MiB, and 10
    // MiB are mapped.
    const size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
    fMappedBytes = whole + huge_page;
    fMapped = mmap(nullptr, fMappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fMapped == MAP_FAILED) {
        fMapped = nullptr;
        throw std::bad_alloc();
    }
    const auto start = (reinterpret_cast<uintptr_t>(fMapped) + huge_page - 1) / huge_page * huge_page;
    fData = reinterpret_cast<uint8*>(start);
    // Refused where the kernel has no huge pages: small ones then.
    madvise(fData, whole, MADV_HUGEPAGE);
}

ScreenMemory::~ScreenMemory()
{
    if (fMapped != nullptr)
        munmap(fMapped, fMappedBytes);
}

// The source is left with null, so its destructor unmaps nothing.
ScreenMemory::ScreenMemory(ScreenMemory&& other) noexcept
    : fMapped(std::exchange(other.fMapped, nullptr)), fMappedBytes(std::exchange(other.fMappedBytes, 0)),
      fData(std::exchange(other.fData, nullptr))
{
}

ScreenMemory& ScreenMemory::operator=(ScreenMemory&& other) noexcept
{
    if (this != &other) {
        if (fMapped != nullptr)
            munmap(fMapped, fMappedBytes);
        fMapped = std::exchange(other.fMapped, nullptr);
        fMappedBytes = std::exchange(other.fMappedBytes, 0);
        fData = std::exchange(other.fData, nullptr);
    }
    return *this;
}
