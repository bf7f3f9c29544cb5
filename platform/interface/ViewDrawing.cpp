// The drawing calls of a view that the controls use, on top of FillRect and
// the text painter.
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../emulation/soft_screen.h"
#include "../text/text_painter.h"

namespace {

int32 nearest(float v)
{
    return static_cast<int32>(std::floor(v + 0.5f));
}

} // namespace

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    if (mask & B_FONT_SIZE)
        fFont.SetSize(font->Size());
    if (mask & B_FONT_FACE)
        fFont.SetFace(font->Face());
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
    fPen = end;
    if (start.x == end.x || start.y == end.y) {
        FillRect(BRect(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
            std::max(start.y, end.y)), p);
        return;
    }
    // Bresenham between the nearest pixels of the two ends.
    int32 x = nearest(start.x);
    int32 y = nearest(start.y);
    const int32 x1 = nearest(end.x);
    const int32 y1 = nearest(end.y);
    const int32 dx = std::abs(x1 - x);
    const int32 dy = -std::abs(y1 - y);
    const int32 sx = x < x1 ? 1 : -1;
    const int32 sy = y < y1 ? 1 : -1;
    int32 error = dx + dy;
    for (;;) {
        FillRect(BRect(x, y, x, y), p);
        if (x == x1 && y == y1)
            break;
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

void BView::StrokeLine(BPoint end, pattern p)
{
    StrokeLine(fPen, end, p);
}

void BView::StrokeRect(BRect r, pattern p)
{
    if (!r.IsValid())
        return;
    if (r.Width() < 2 || r.Height() < 2) {
        FillRect(r, p);
        return;
    }
    FillRect(BRect(r.left, r.top, r.right, r.top), p);
    FillRect(BRect(r.left, r.bottom, r.right, r.bottom), p);
    FillRect(BRect(r.left, r.top + 1, r.left, r.bottom - 1), p);
    FillRect(BRect(r.right, r.top + 1, r.right, r.bottom - 1), p);
}

void BView::DrawString(const char* string, BPoint where)
{
    if (string == nullptr)
        return;
    fPen = BPoint(where.x + fFont.StringWidth(string), where.y);
    emulation::SoftScreen* target;
    clipping_rect area;
    if (!drawing_area(Bounds(), &target, &area))
        return;
    const BPoint origin = root_origin();
    const text::Canvas canvas { target->Bits(), target->BytesPerRow(), target->Width(),
        target->Height(), target->Format() };
    text::draw_string(canvas, area, fFont.Face() == B_BOLD_FACE ? text::Style::bold : text::Style::plain,
        fFont.Size(), double(where.x) + origin.x, nearest(where.y + origin.y), string, fHighColor);
}

void BView::DrawString(const char* string)
{
    DrawString(string, fPen);
}
