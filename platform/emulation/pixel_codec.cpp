/*
 * Answers which pixel formats are supported and how large their pixels are, and turns stored bytes
 * back into a colour. decode_pixel reverses the byte layout of encode_pixel in the header, though
 * the bits lost to narrower channels stay lost.
 */
#include "pixel_codec.h"

#include <bit>
#include <cstring>

namespace emulation {

namespace {

// The top bits are repeated at the bottom so that the range's ends are kept: 0 gives 0 and 31
// gives 255.
constexpr uint8 widen5(uint32 v) { return static_cast<uint8>((v << 3) | (v >> 2)); }
constexpr uint8 widen6(uint32 v) { return static_cast<uint8>((v << 2) | (v >> 4)); }

} // namespace

bool is_supported(color_space format)
{
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB24:
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15: return true;
    default: return false;
    }
}

// The kits say how wide a pixel of each format is; a screen holds only some.
int32 pixel_size(color_space format)
{
    size_t size = 0;
    if (!is_supported(format) || !get_pixel_size_for(format, &size, nullptr, nullptr))
        return 0;
    return static_cast<int32>(size);
}

int32 bits_per_pixel(color_space format)
{
    switch (format) {
    case B_RGB15:
    case B_RGBA15: return 15;
    default: return pixel_size(format) * 8;
    }
}

rgb_color decode_pixel(color_space format, const uint8* p)
{
    // Two bytes are read whatever the format, so `p` must point to at least two.
    const uint32 value = p[0] | uint32(p[1]) << 8;
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB24: return rgb_color { p[2], p[1], p[0], 255 };
    case B_RGB16: return rgb_color { widen5(value >> 11 & 31), widen6(value >> 5 & 63), widen5(value & 31), 255 };
    case B_RGB15:
    case B_RGBA15: return rgb_color { widen5(value >> 10 & 31), widen5(value >> 5 & 31), widen5(value & 31), 255 };
    default: return rgb_color { 0, 0, 0, 255 };
    }
}

} // namespace emulation
