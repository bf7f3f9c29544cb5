#pragma once

#include <string_view>

#include <GraphicsDefs.h>

#include "../emulation/frame_buffer.h"
#include "typeface.h"

namespace fonts {

// Draws a string anti-aliased in `color`: each pixel takes the colour in
// proportion to the glyph's coverage. `x` is the left end of the baseline and
// `y` the row the baseline lies on, in the frame buffer's pixels; nothing is drawn
// outside `clip` (edges included) or the buffer. Returns the pen's x after
// the string. Views draw text through emulation::Painter::DrawString.
double draw_string(emulation::FrameBuffer& canvas, clipping_rect clip, Style style, float size, double x, int32 y,
    std::string_view utf8, rgb_color color);

} // namespace fonts
