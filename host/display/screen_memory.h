#pragma once

#include <cstddef>

#include <SupportDefs.h>

// Zeroed memory for a screen of the host's, in huge pages where the kernel
// gives them when asked. A saver's blocks are stacked down the columns of a
// screen, a row apart: on a large screen each row of a block is another
// page of 4 KiB, and their translations cost the fills more than their
// stores. Given back when destroyed.
class ScreenMemory {
public:
    ScreenMemory() = default;
    // Throws std::bad_alloc.
    explicit ScreenMemory(size_t bytes);
    ~ScreenMemory();

    ScreenMemory(ScreenMemory&& other) noexcept;
    ScreenMemory& operator=(ScreenMemory&& other) noexcept;
    ScreenMemory(const ScreenMemory&) = delete;
    ScreenMemory& operator=(const ScreenMemory&) = delete;

    uint8* data() const { return fData; }

private:
    void* fMapped = nullptr;
    size_t fMappedBytes = 0;
    uint8* fData = nullptr;
};
