/*
 * Turns rows of frame buffer bytes into opaque colour words, through a lookup table for two-byte
 * formats and straight from the bytes for the others. The format comes from the constructor alone,
 * so read_row() must be given screens of that same format.
 */
#include "outputs/screen_pixels.h"

#include "emulation/pixel_codec.h"

namespace {

constexpr uint32 opaque = 0xff000000u;
constexpr uint32 two_byte_pixels = 1u << 16;

uint32 word(rgb_color c) { return opaque | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue; }

} // namespace

ScreenPixels::ScreenPixels(color_space format) : fFormat(format), fPixelSize(emulation::pixel_size(format))
{
    if (fPixelSize != 2)
        return;
    fWide.resize(two_byte_pixels);
    for (uint32 v = 0; v < two_byte_pixels; v++) {
        // Low byte first, the order in which read_row() rebuilds the index: entry 0x1234 is
        // decoded from the bytes 0x34, 0x12.
        const uint8 bytes[2] = { static_cast<uint8>(v), static_cast<uint8>(v >> 8) };
        fWide[v] = word(emulation::decode_pixel(fFormat, bytes));
    }
}

void ScreenPixels::read_row(const emulation::FrameBuffer& screen, int32 y, uint32* out) const
{
    const uint8* p = screen.Bits() + int64(y) * screen.BytesPerRow();
    const int32 width = screen.Width();
    // The byte formats store blue, green, red; a fourth byte is not colour.
    if (fPixelSize == 2) {
        for (int32 x = 0; x < width; x++, p += 2)
            out[x] = fWide[p[0] | uint32(p[1]) << 8];
    } else {
        for (int32 x = 0; x < width; x++, p += fPixelSize)
            out[x] = opaque | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
    }
}
