#pragma once

#include <bit>
#include <cstring>

#include <GraphicsDefs.h>

namespace emulation {

// How a colour is stored in each of the six pixel formats that screens hold.
//
// Rules relied on byte for byte: a colour is stored as its channels reduced to
// the format's width (five(i) = 31 i / 255, six(i) = 63 i / 255, rounded
// down), blue first in the byte formats and low byte first in the 16-bit ones.
// Read back, a 5-bit v widens to (v << 3) | (v >> 2) and a 6-bit v to
// (v << 2) | (v >> 4); alpha reads as 255.

bool is_supported(color_space format);
int32 pixel_size(color_space format);     // 0 when unsupported
int32 bits_per_pixel(color_space format); // 15 for the 15-bit formats

namespace codec {

constexpr uint32 five(uint8 i) { return i * 31u / 255u; }
constexpr uint32 six(uint8 i) { return i * 63u / 255u; }

// `bytes` bytes of `value`, low byte first, in one store: a caller that reads
// the pixel back as one word then gets it from the store at once, where byte
// stores would make it wait for them to reach the cache.
inline void store_low_first(uint32 value, int32 bytes, uint8* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        const uint16 half = static_cast<uint16>(value);
        if (bytes == 4)
            std::memcpy(out, &value, 4);
        else
            std::memcpy(out, &half, 2);
    } else {
        for (int32 i = 0; i < bytes; i++)
            out[i] = static_cast<uint8>(value >> 8 * i);
    }
}

} // namespace codec

// The bytes of one pixel of `color` in `format`; returns their count. Inline:
// every solid fill encodes its colour.
[[gnu::always_inline]] inline int32 encode_pixel(color_space format, rgb_color c, uint8* out)
{
    using namespace codec;
    uint32 value;
    switch (format) {
    case B_RGB32:
    case B_RGBA32: store_low_first(c.blue | uint32(c.green) << 8 | uint32(c.red) << 16, 4, out); return 4;
    case B_RGB24:
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        return 3;
    case B_RGB16: value = five(c.red) << 11 | six(c.green) << 5 | five(c.blue); break;
    case B_RGB15:
    case B_RGBA15: value = five(c.red) << 10 | five(c.green) << 5 | five(c.blue); break;
    default: return 0;
    }
    store_low_first(value, 2, out);
    return 2;
}
rgb_color decode_pixel(color_space format, const uint8* pixel);

} // namespace emulation
