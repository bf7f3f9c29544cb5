#pragma once

#include <cstring>
#include <string_view>

#include <GraphicsDefs.h>

#include "../text/typeface.h"
#include "frame_buffer.h"
#include "solid_spans.h"
#include "tile_grid.h"

namespace emulation {

inline clipping_rect intersection(clipping_rect a, clipping_rect b)
{
    return clipping_rect { a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom };
}

// Each pixel of `area`, which lies within `target`, averaged with `color` as
// the drawing rules below have it.
void blend_area(FrameBuffer& target, clipping_rect area, rgb_color color);

// Draws into a frame buffer through a clipping rectangle. Rectangles are in
// the buffer's pixels, edges included. The clip starts as the whole buffer
// and only narrows: a view's painter adds the view and each of its ancestors.
//
// Drawing rules, relied on byte for byte: colours are stored as pixel_codec.h
// says; blending averages each channel with the pixel's own channels read back
// wide.
class Painter {
public:
    // With `drawn`, every drawing marks the tiles it touches there.
    explicit Painter(FrameBuffer& target, TileGrid* drawn = nullptr)
        : Painter(target, drawn, clipping_rect { 0, 0, target.Width() - 1, target.Height() - 1 })
    {
    }
    // Clipped to `clip` from the start; `clip` lies within the buffer.
    Painter(FrameBuffer& target, TileGrid* drawn, clipping_rect clip) : fTarget(target), fClip(clip), fDrawn(drawn) {}

    void AddClipRect(clipping_rect rect) { fClip = intersection(fClip, rect); }
    clipping_rect ClipRect() const { return fClip; }
    bool IsClippedAway() const { return fClip.left > fClip.right || fClip.top > fClip.bottom; }

    // A set pattern bit takes `high`, a clear one `low`.
    // FIXME: modes other than copy and blend draw as copy. Inlined: a frame
    // through a view is thousands of small solid fills.
    [[gnu::always_inline]] void FillRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode)
    {
        const clipping_rect r = intersection(area, fClip);
        if (r.left > r.right || r.top > r.bottom)
            return;
        if (fDrawn != nullptr)
            fDrawn->Mark(r);
        const int32 size = fTarget.PixelSize();
        const SpanRows rows { fTarget.RowAt(r.top) + int64(r.left) * size, (r.right - r.left + 1) * size,
            fTarget.BytesPerRow(), r.bottom - r.top + 1, fTarget.Format() };
        const uint64 bits = pattern_bits(p);
        if (bits == ~uint64(0) || bits == 0) {
            const rgb_color color = bits != 0 ? high : low;
            if (mode == B_OP_BLEND)
                blend_area(fTarget, r, color);
            else
                fill_solid(rows, color);
        } else {
            fill_pattern(rows, r, p, high, low, mode);
        }
    }

    // Lines, outlines and text (painter_lines.cpp), through the same clip.
    // A line is one pixel wide, both ends included.
    void StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);
    // The edge pixels of the rectangle that FillRect would fill.
    void StrokeRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low, drawing_mode mode);
    // Anti-aliased text (text/text_painter.h): `x` is the left end of the
    // baseline, `y` the row it lies on. Returns the pen's x after the string.
    double DrawString(double x, int32 y, std::string_view utf8, fonts::Style style, float size, rgb_color color);

private:
    static uint64 pattern_bits(const pattern& p)
    {
        uint64 bits;
        std::memcpy(&bits, p.data, sizeof bits);
        return bits;
    }
    // Pixel by pixel, any pattern, in any format.
    static void fill_pattern(const SpanRows& rows, clipping_rect r, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);

    FrameBuffer& fTarget;
    clipping_rect fClip;
    TileGrid* fDrawn;
};

} // namespace emulation
