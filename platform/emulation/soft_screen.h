#pragma once

#include <memory>

#include <DirectWindow.h>
#include <GraphicsDefs.h>

namespace emulation {

// The memory that views draw into and that the host shows: height rows of
// bytes_per_row bytes, all zero at first, in one of six pixel formats.
//
// Drawing rules, relied on byte for byte: a colour is stored as its channels
// reduced to the format's width (five(i) = 31 i / 255, six(i) = 63 i / 255,
// rounded down), blue first in the byte formats and low byte first in the
// 16-bit ones. Blending averages each channel with the pixel's own channels
// read back wide (see PixelAt).
class SoftScreen {
public:
    // Throws std::invalid_argument for an unsupported format, a size below
    // 1 x 1, or a row shorter than width pixels. A bytes_per_row of 0 means
    // rows of exactly width pixels.
    SoftScreen(int32 width, int32 height, color_space format, int32 bytes_per_row = 0);

    static bool IsSupported(color_space format);
    static int32 PixelSize(color_space format); // 0 when unsupported

    uint8* Bits() const { return fBits.get(); }
    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    color_space Format() const { return fFormat; }
    int32 BitsPerPixel() const;
    size_t SizeInBytes() const { return static_cast<size_t>(fBytesPerRow) * fHeight; }

    // The screen as a display describes its frame buffer to a saver: the
    // whole screen is the window and its one clipping rectangle.
    direct_buffer_info Describe(direct_buffer_state state) const;

    // Moves the pixels to new memory and frees the old, as a display that
    // changes its frame buffer does.
    void Relocate();

    // Fills the pixels from (left, top) to (right, bottom), edges included,
    // clipped to the screen. A set pattern bit takes `high`, a clear one `low`.
    void Fill(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);

    // A pixel's channels, each widened to 8 bits: a 5-bit v as (v << 3) | (v >> 2),
    // a 6-bit v as (v << 2) | (v >> 4). Alpha is 255.
    rgb_color PixelAt(int32 x, int32 y) const;

    // The bytes of one pixel of `color` in `format`; returns their count.
    static int32 Encode(color_space format, rgb_color color, uint8* out);
    static rgb_color Decode(color_space format, const uint8* pixel);

private:
    int32 fWidth;
    int32 fHeight;
    int32 fBytesPerRow;
    color_space fFormat;
    std::unique_ptr<uint8[]> fBits;
};

} // namespace emulation
