/*
 * Draws text into a frame buffer by blending rendered glyphs over the pixels already there.
 * draw_string first cuts the clip to the buffer, then for each character fetches a glyph,
 * intersects its box with the clip and passes what is left to blend_glyph. That function does no
 * clipping and relies on this intersection for its bounds.
 */
#include "text_painter.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "../emulation/pixel_codec.h"

namespace fonts {

namespace {

uint8 mix(uint8 from, uint8 to, uint32 coverage)
{
    // Adding 127 rounds to nearest: from 10 to 20 at coverage 150 is 4050 / 255 = 15.88, stored as
    // 16 where plain division would give 15.
    return static_cast<uint8>((to * coverage + from * (255 - coverage) + 127) / 255);
}

// Callers must do clipping: `area` lies in the canvas and in the glyph.
void blend_glyph(emulation::FrameBuffer& canvas, const clipping_rect& area, const Glyph& glyph, int32 gx, int32 gy,
    rgb_color color)
{
    assert(area.left >= 0 && area.top >= 0 && area.right < canvas.Width() && area.bottom < canvas.Height()
        && "glyph area outside the frame buffer");
    assert(area.left >= gx && area.top >= gy && area.right < gx + glyph.width && area.bottom < gy + glyph.height
        && "glyph area outside the glyph");
    const color_space format = canvas.Format();
    const int32 size = emulation::pixel_size(format);
    for (int32 y = area.top; y <= area.bottom; y++) {
        // Shifted back by gx so that the canvas column indexes it directly: with gx 10, width 5
        // and the glyph's row 2, coverage[12] is entry 12, column 2 of that row.
        const uint8* coverage = glyph.coverage.data() + ptrdiff_t(y - gy) * glyph.width - gx;
        uint8* row = canvas.RowAt(y);
        for (int32 x = area.left; x <= area.right; x++) {
            const uint32 a = coverage[x];
            if (a == 0)
                continue;
            uint8* pixel = row + ptrdiff_t(x) * size;
            const rgb_color under = emulation::decode_pixel(format, pixel);
            const rgb_color over { mix(under.red, color.red, a), mix(under.green, color.green, a),
                mix(under.blue, color.blue, a), 255 };
            emulation::encode_pixel(format, over, pixel);
        }
    }
}

} // namespace

double draw_string(emulation::FrameBuffer& canvas, clipping_rect clip, Style style, float size, double x, int32 y,
    std::string_view utf8, rgb_color color)
{
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, canvas.Width() - 1);
    clip.bottom = std::min(clip.bottom, canvas.Height() - 1);
    const Typeface& face = Typeface::Get(style);
    for (char32_t c : decode_utf8(utf8)) {
        const Glyph& glyph = face.Render(c, size);
        // Whole-pixel glyph origins keep stems sharp; the pen itself keeps
        // the fractional advances, so the string is as wide as measured.
        const int32 gx = static_cast<int32>(std::lround(x)) + glyph.left;
        // With y 20 and a glyph of top 8 and height 8, gy is 13 and the last row is 20, the
        // baseline's own.
        const int32 gy = y + 1 - glyph.top;
        // Edges are inclusive, so a glyph of width 0 ends up with right below left and is skipped,
        // while the pen still advances.
        const clipping_rect area { std::max(clip.left, gx), std::max(clip.top, gy),
            std::min(clip.right, gx + glyph.width - 1), std::min(clip.bottom, gy + glyph.height - 1) };
        if (area.left <= area.right && area.top <= area.bottom)
            blend_glyph(canvas, area, glyph, gx, gy, color);
        x += face.Advance(c, size);
    }
    return x;
}

} // namespace fonts
