/*
 * Keeps a screen's pixels in one heap buffer and fills clipped rectangles in it, by copy or by
 * blend. The constructor settles format and row length, and later offsets are computed from them.
 * Fill clips first, then takes one of three paths: a solid copy, a solid blend of byte channels,
 * or a pixel-by-pixel loop for the rest. Encode and Decode define the stored layout, and the solid
 * blend must give the same bytes as going through them.
 */
#include "soft_screen.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace emulation {

namespace {

// Rounding down means only 255 reaches the top value: five(255) is 31, five(254) is 30.
constexpr uint32 five(uint8 i) { return i * 31u / 255u; }
constexpr uint32 six(uint8 i) { return i * 63u / 255u; }
// Widening and then reducing may not return the same value: 1 widens to 8, and five(8) is 0.
constexpr uint8 widen5(uint32 v) { return static_cast<uint8>((v << 3) | (v >> 2)); }
constexpr uint8 widen6(uint32 v) { return static_cast<uint8>((v << 2) | (v >> 4)); }

bool pattern_is(const pattern& p, uint8 value)
{
    return std::all_of(std::begin(p.data), std::end(p.data), [value](uint8 d) { return d == value; });
}

} // namespace

bool SoftScreen::IsSupported(color_space format)
{
    return PixelSize(format) != 0;
}

int32 SoftScreen::PixelSize(color_space format)
{
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
        return 4;
    case B_RGB24:
        return 3;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
        return 2;
    default:
        return 0;
    }
}

SoftScreen::SoftScreen(int32 width, int32 height, color_space format, int32 bytes_per_row)
    : fWidth(width), fHeight(height), fFormat(format)
{
    const int32 pixel_size = PixelSize(format);
    if (pixel_size == 0)
        throw std::invalid_argument("unsupported pixel format " + std::to_string(format));
    if (width < 1 || height < 1)
        throw std::invalid_argument("screen size must be at least 1 x 1");
    // Computed in 64 bits so that a huge width is caught by the next test instead of overflowing
    // int32.
    const int64 tight = int64(width) * pixel_size;
    if (tight > INT32_MAX)
        throw std::invalid_argument("screen too wide");
    // Zero must be replaced before the length test, which would otherwise reject it.
    if (bytes_per_row == 0)
        bytes_per_row = static_cast<int32>(tight);
    if (bytes_per_row < tight)
        throw std::invalid_argument("bytes per row " + std::to_string(bytes_per_row)
            + " is less than " + std::to_string(tight));
    fBytesPerRow = bytes_per_row;
    // SizeInBytes reads fBytesPerRow, so that is set first. The trailing parentheses zero the
    // buffer, padding at the ends of rows included.
    fBits.reset(new uint8[SizeInBytes()]());
}

int32 SoftScreen::BitsPerPixel() const
{
    switch (fFormat) {
    case B_RGB15:
    case B_RGBA15:
        return 15;
    default:
        return PixelSize(fFormat) * 8;
    }
}

direct_buffer_info SoftScreen::Describe(direct_buffer_state state) const
{
    // Edges are inclusive, hence the less one: a 640 x 480 screen ends at (639, 479).
    const clipping_rect whole { 0, 0, fWidth - 1, fHeight - 1 };
    direct_buffer_info info {};
    info.buffer_state = state;
    // Points into the live buffer, so the description goes stale at the next Relocate.
    info.bits = fBits.get();
    info.bytes_per_row = fBytesPerRow;
    info.bits_per_pixel = static_cast<uint32>(BitsPerPixel());
    info.pixel_format = fFormat;
    info.layout = B_BUFFER_NONINTERLEAVED;
    info.orientation = B_BUFFER_TOP_TO_BOTTOM;
    info.window_bounds = whole;
    info.clip_bounds = whole;
    info.clip_list_count = 1;
    info.clip_list[0] = whole;
    return info;
}

void SoftScreen::Relocate()
{
    // Left uninitialised because the copy overwrites every byte. The old buffer is freed only by
    // the assignment below, after the copy, and pointers taken from Bits or Describe dangle from
    // then on.
    std::unique_ptr<uint8[]> moved(new uint8[SizeInBytes()]);
    std::memcpy(moved.get(), fBits.get(), SizeInBytes());
    fBits = std::move(moved);
}

// `out` needs room for up to four bytes. An unsupported format writes nothing and returns 0.
int32 SoftScreen::Encode(color_space format, rgb_color c, uint8* out)
{
    uint32 value;
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        out[3] = 0;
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
    out[0] = static_cast<uint8>(value);
    out[1] = static_cast<uint8>(value >> 8);
    return 2;
}

rgb_color SoftScreen::Decode(color_space format, const uint8* p)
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

rgb_color SoftScreen::PixelAt(int32 x, int32 y) const
{
    // Nothing is clipped here: x and y must lie on the screen.
    return Decode(fFormat, fBits.get() + int64(y) * fBytesPerRow + int64(x) * PixelSize(fFormat));
}

// FIXME: modes other than copy and blend draw as copy.
void SoftScreen::Fill(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
    drawing_mode mode)
{
    // Clipping comes before any address is computed; an area wholly off the screen, or with its
    // edges reversed, ends at the test below.
    const int32 left = std::max(area.left, 0);
    const int32 top = std::max(area.top, 0);
    const int32 right = std::min(area.right, fWidth - 1);
    const int32 bottom = std::min(area.bottom, fHeight - 1);
    if (left > right || top > bottom)
        return;

    const int32 size = PixelSize(fFormat);
    // Covers only the pixels filled, so neighbours in the row and its padding stay untouched.
    const size_t row_bytes = static_cast<size_t>(right - left + 1) * size;
    uint8* first = fBits.get() + int64(top) * fBytesPerRow + int64(left) * size;
    // Looks at all eight pattern rows, even if the area is too short to use them.
    const bool solid_high = pattern_is(p, 0xff);
    const bool solid_low = pattern_is(p, 0);

    if (mode != B_OP_BLEND && (solid_high || solid_low)) {
        // A solid copy: one row of encoded pixels, copied down.
        uint8 bytes[4];
        Encode(fFormat, solid_high ? high : low, bytes);
        for (uint8* pixel = first; pixel < first + row_bytes; pixel += size)
            std::memcpy(pixel, bytes, static_cast<size_t>(size));
        // Starts below the finished first row, so source and destination never overlap.
        for (int32 y = top + 1; y <= bottom; y++)
            std::memcpy(first + int64(y - top) * fBytesPerRow, first, row_bytes);
        return;
    }

    // 16-bit formats are left to the general loop, since their channels share bytes and must be
    // unpacked before averaging.
    if (mode == B_OP_BLEND && solid_high && size >= 3) {
        // Blending a solid colour into 8-bit channels: average the bytes.
        for (int32 y = top; y <= bottom; y++) {
            uint8* row = first + int64(y - top) * fBytesPerRow;
            for (uint8* pixel = row; pixel < row + row_bytes; pixel += size) {
                // The sum is an int, so it cannot wrap at 8 bits; the shift rounds down, and 255
                // over 0 gives 127.
                pixel[0] = static_cast<uint8>((high.blue + pixel[0]) >> 1);
                pixel[1] = static_cast<uint8>((high.green + pixel[1]) >> 1);
                pixel[2] = static_cast<uint8>((high.red + pixel[2]) >> 1);
                // The fourth byte is cleared as Encode does, to match the general loop.
                if (size == 4)
                    pixel[3] = 0;
            }
        }
        return;
    }

    uint8 high_bytes[4];
    uint8 low_bytes[4];
    // Encoded once, before the loops, for the copying branch; blending has to encode each mixed
    // pixel anew.
    Encode(fFormat, high, high_bytes);
    Encode(fFormat, low, low_bytes);
    for (int32 y = top; y <= bottom; y++) {
        uint8* pixel = first + int64(y - top) * fBytesPerRow;
        // The pattern is anchored to the screen's origin, not to the area, so adjoining fills line
        // up. The highest bit is the leftmost pixel: x = 10 gives 10 & 7 = 2, a shift of 5.
        const uint8 row_bits = p.data[y & 7];
        for (int32 x = left; x <= right; x++, pixel += size) {
            const bool is_high = row_bits >> (7 - (x & 7)) & 1;
            if (mode == B_OP_BLEND) {
                const rgb_color source = is_high ? high : low;
                // Averaging happens on widened channels and is then reduced again: in B_RGB16, red
                // 255 over 0 gives 127, stored as 15.
                const rgb_color dest = Decode(fFormat, pixel);
                const rgb_color mixed { static_cast<uint8>((source.red + dest.red) >> 1),
                    static_cast<uint8>((source.green + dest.green) >> 1),
                    static_cast<uint8>((source.blue + dest.blue) >> 1), 255 };
                Encode(fFormat, mixed, pixel);
            } else {
                std::memcpy(pixel, is_high ? high_bytes : low_bytes, static_cast<size_t>(size));
            }
        }
    }
}

} // namespace emulation
