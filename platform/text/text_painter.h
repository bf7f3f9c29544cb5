#pragma once

#include <string_view>

#include <GraphicsDefs.h>

#include "typeface.h"

namespace text {

// Pixels to draw on: `height` rows of `bytes_per_row` bytes in `format`.
struct Canvas {
    uint8* bits;
    int32 bytes_per_row;
    int32 width;
    int32 height;
    color_space format;
};

// Draws a string anti-aliased in `color`: each pixel takes the colour in
// proportion to the glyph's coverage. `x` is the left end of the baseline and
// `y` the row the baseline lies on, in the canvas's pixels; nothing is drawn
// outside `clip` (edges included) or the canvas. Returns the pen's x after
// the string.
double draw_string(const Canvas& canvas, clipping_rect clip, Style style, float size, double x,
    int32 y, std::string_view utf8, rgb_color color);

} // namespace text
