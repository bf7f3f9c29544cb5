#include "pixel_codec.h"

#include <bit>
#include <cstring>

namespace emulation {

namespace {

constexpr uint32 five(uint8 i) { return i * 31u / 255u; }
constexpr uint32 six(uint8 i) { return i * 63u / 255u; }
constexpr uint8 widen5(uint32 v) { return static_cast<uint8>((v << 3) | (v >> 2)); }
constexpr uint8 widen6(uint32 v) { return static_cast<uint8>((v << 2) | (v >> 4)); }

// `bytes` bytes of `value`, low byte first, in one store: a caller that reads
// the pixel back as one word then gets it from the store at once, where byte
// stores would make it wait for them to reach the cache.
void store_low_first(uint32 value, int32 bytes, uint8* out)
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

} // namespace

bool is_supported(color_space format)
{
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB24:
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
        return true;
    default:
        return false;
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
    case B_RGBA15:
        return 15;
    default:
        return pixel_size(format) * 8;
    }
}

int32 encode_pixel(color_space format, rgb_color c, uint8* out)
{
    uint32 value;
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
        store_low_first(c.blue | uint32(c.green) << 8 | uint32(c.red) << 16, 4, out);
        return 4;
    case B_RGB24:
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        return 3;
    case B_RGB16:
        value = five(c.red) << 11 | six(c.green) << 5 | five(c.blue);
        break;
    case B_RGB15:
    case B_RGBA15:
        value = five(c.red) << 10 | five(c.green) << 5 | five(c.blue);
        break;
    default:
        return 0;
    }
    store_low_first(value, 2, out);
    return 2;
}

rgb_color decode_pixel(color_space format, const uint8* p)
{
    const uint32 value = p[0] | uint32(p[1]) << 8;
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB24:
        return rgb_color { p[2], p[1], p[0], 255 };
    case B_RGB16:
        return rgb_color { widen5(value >> 11 & 31), widen6(value >> 5 & 63), widen5(value & 31), 255 };
    case B_RGB15:
    case B_RGBA15:
        return rgb_color { widen5(value >> 10 & 31), widen5(value >> 5 & 31), widen5(value & 31), 255 };
    default:
        return rgb_color { 0, 0, 0, 255 };
    }
}

} // namespace emulation
