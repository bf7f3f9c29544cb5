#pragma once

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
int32 pixel_size(color_space format); // 0 when unsupported
int32 bits_per_pixel(color_space format); // 15 for the 15-bit formats

// The bytes of one pixel of `color` in `format`; returns their count.
int32 encode_pixel(color_space format, rgb_color color, uint8* out);
rgb_color decode_pixel(color_space format, const uint8* pixel);

} // namespace emulation
