#pragma once

#include <cstring>
#include <string_view>

#include <GraphicsDefs.h>
#include <Rect.h>

#include "../text/typeface.h"
#include "frame_buffer.h"
#include "pixel_centres.h"
#include "pixel_codec.h"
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
// the buffer's pixels, edges included, except those given as a BRect: those
// are in a view's coordinates, whose (0, 0) lies at the painter's origin. The
// clip starts as the whole buffer and only narrows: a view's painter adds the
// view and each of its ancestors.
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
    Painter(FrameBuffer& target, TileGrid* drawn, clipping_rect clip, BPoint origin = BPoint(0, 0))
        : fTarget(target), fClip(clip), fDrawn(drawn), fOrigin(origin)
    {
    }

    void AddClipRect(clipping_rect rect) { fClip = intersection(fClip, rect); }
    clipping_rect ClipRect() const { return fClip; }
    bool IsClippedAway() const { return fClip.left > fClip.right || fClip.top > fClip.bottom; }
    BPoint Origin() const { return fOrigin; }

    // A set pattern bit takes `high`, a clear one `low`.
    // FIXME: modes other than copy and blend draw as copy.
    [[gnu::always_inline]] void FillRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode) const
    {
        fill_clipped(intersection(area, fClip), p, high, low, mode);
    }
    // The pixels whose centres lie in `area & within`, `within` being the
    // view's bounds as a rule.
    [[gnu::always_inline]] void FillRect(BRect area, BRect within, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode) const
    {
        fill_clipped(on_display_within(area, within, fOrigin, fClip), p, high, low, mode);
    }
    // The same in one colour, copied or blended; `color` is read only once
    // the rectangle is known to hold pixels. Inlined: a frame through a view
    // is thousands of small solid fills.
    [[gnu::always_inline]] void FillRect(BRect area, BRect within, const rgb_color& color, drawing_mode mode) const
    {
        fill_solid_clipped(on_display_within(area, within, fOrigin, fClip), color, mode);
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
    // Callers must do clipping; an empty `r` draws nothing.
    [[gnu::always_inline]] void fill_clipped(clipping_rect r, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode) const
    {
        const uint64 bits = pattern_bits(p);
        if (bits == ~uint64(0) || bits == 0)
            return fill_solid_clipped(r, bits != 0 ? high : low, mode);
        if (r.left > r.right || r.top > r.bottom)
            return;
        if (fDrawn != nullptr)
            fDrawn->Mark(r);
        fill_pattern(rows_of(r), r, p, high, low, mode);
    }
    // Callers must do clipping; an empty `r` draws nothing.
    [[gnu::always_inline]] void fill_solid_clipped(clipping_rect r, const rgb_color& color, drawing_mode mode) const
    {
        if (r.left > r.right || r.top > r.bottom)
            return;
        if (fDrawn != nullptr) {
            // A saver clears its whole screen as it starts: a host may show
            // that as one fill rather than as every pixel.
            if (mode != B_OP_BLEND && r.left == 0 && r.top == 0 && r.right == fTarget.Width() - 1
                && r.bottom == fTarget.Height() - 1) {
                if (fDrawn->MarkFilled(color, encodes_to_zero(color)))
                    return;
            } else {
                fDrawn->Mark(r);
            }
        }
        const rgb_color c = color;
        if (mode == B_OP_BLEND)
            return blend_area(fTarget, r, c);
        fill_solid(rows_of(r), c);
    }
    SpanRows rows_of(clipping_rect r) const
    {
        const int32 size = fTarget.PixelSize();
        return SpanRows { fTarget.RowAt(r.top) + int64(r.left) * size, (r.right - r.left + 1) * size,
            fTarget.BytesPerRow(), r.bottom - r.top + 1, fTarget.Format() };
    }
    bool encodes_to_zero(rgb_color c) const
    {
        uint8 bytes[4] {};
        const int32 size = encode_pixel(fTarget.Format(), c, bytes);
        return size > 0 && (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0;
    }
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
    BPoint fOrigin;
};

} // namespace emulation
