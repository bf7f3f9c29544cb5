/*
 * Draws lines, rectangle outlines and text for Painter. Both stroke methods reduce their shape to
 * FillRect calls that cover each pixel once, since a blending mode would mix a pixel painted twice
 * a second time. DrawString hands text to the font code with the same target and clip.
 */
#include <cstdlib>

#include "../text/text_painter.h"
#include "painter.h"

namespace emulation {

void Painter::StrokeLine(int32 x, int32 y, int32 x1, int32 y1, const pattern& p, rgb_color high, rgb_color low,
    drawing_mode mode)
{
    if (x == x1 || y == y1) {
        FillRect(clipping_rect { std::min(x, x1), std::min(y, y1), std::max(x, x1), std::max(y, y1) }, p, high, low,
            mode);
        return;
    }
    // Bresenham: each pixel is a fill of its own, so patterns and blending
    // behave as they do for rectangles.
    const int32 dx = std::abs(x1 - x);
    const int32 dy = -std::abs(y1 - y);
    const int32 sx = x < x1 ? 1 : -1;
    const int32 sy = y < y1 ? 1 : -1;
    int32 error = dx + dy;
    // Both tests use the error from before either step, so a diagonal move changes x and y
    // together. From (0, 0) to (3, 1), error starts at 2 and the pixels are (0, 0), (1, 0), (2,
    // 1), (3, 1).
    for (;;) {
        FillRect(clipping_rect { x, y, x, y }, p, high, low, mode);
        if (x == x1 && y == y1)
            return;
        const int32 twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Painter::StrokeRect(clipping_rect r, const pattern& p, rgb_color high, rgb_color low, drawing_mode mode)
{
    if (r.left > r.right || r.top > r.bottom)
        return;
    // At most two columns or rows leave no interior, so the outline is the whole rectangle.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) {
        FillRect(r, p, high, low, mode);
        return;
    }
    FillRect(clipping_rect { r.left, r.top, r.right, r.top }, p, high, low, mode);
    FillRect(clipping_rect { r.left, r.bottom, r.right, r.bottom }, p, high, low, mode);
    // The sides stop one pixel short of the top and bottom rows, which already hold the corners.
    FillRect(clipping_rect { r.left, r.top + 1, r.left, r.bottom - 1 }, p, high, low, mode);
    FillRect(clipping_rect { r.right, r.top + 1, r.right, r.bottom - 1 }, p, high, low, mode);
}

double Painter::DrawString(double x, int32 y, std::string_view utf8, fonts::Style style, float size, rgb_color color)
{
    // Text is rare on a saver's screen: all of the clip counts as drawn.
    if (fDrawn != nullptr)
        fDrawn->Mark(fClip);
    return fonts::draw_string(fTarget, fClip, style, size, x, y, utf8, color);
}

} // namespace emulation
