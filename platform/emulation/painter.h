#pragma once

#include <string_view>

#include <GraphicsDefs.h>

#include "../text/typeface.h"
#include "frame_buffer.h"
#include "tile_grid.h"

namespace emulation {

inline clipping_rect intersection(clipping_rect a, clipping_rect b)
{
    return clipping_rect { a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom };
}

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
    Painter(FrameBuffer& target, TileGrid* drawn, clipping_rect clip)
        : fTarget(target), fClip(clip), fDrawn(drawn)
    {
    }

    void AddClipRect(clipping_rect rect) { fClip = intersection(fClip, rect); }
    clipping_rect ClipRect() const { return fClip; }
    bool IsClippedAway() const { return fClip.left > fClip.right || fClip.top > fClip.bottom; }

    // A set pattern bit takes `high`, a clear one `low`.
    void FillRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);

    // Lines, outlines and text (painter_lines.cpp), through the same clip.
    // A line is one pixel wide, both ends included.
    void StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1, const pattern& p, rgb_color high,
        rgb_color low, drawing_mode mode);
    // The edge pixels of the rectangle that FillRect would fill.
    void StrokeRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);
    // Anti-aliased text (text/text_painter.h): `x` is the left end of the
    // baseline, `y` the row it lies on. Returns the pen's x after the string.
    double DrawString(double x, int32 y, std::string_view utf8, fonts::Style style, float size,
        rgb_color color);

private:
    FrameBuffer& fTarget;
    clipping_rect fClip;
    TileGrid* fDrawn;
};

} // namespace emulation
