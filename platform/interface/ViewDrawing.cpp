// The drawing calls of a view that the controls use, through the painter.
#include "View.h"

#include <algorithm>
#include <cmath>

#include "../emulation/painter.h"

namespace {

// Halves round upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A bare cast would
// truncate towards zero, so shapes crossing the display's left or top edge would shift by a pixel.
int32 nearest(float v) { return static_cast<int32>(std::floor(v + 0.5f)); }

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
    // The pen moves before the painter is asked for, so a chain of StrokeLine(end) calls keeps its
    // position even when the view draws nowhere.
    fPen = end;
    std::optional<emulation::Painter> target = painter();
    if (!target)
        return;
    const BPoint at = target->Origin();
    target->StrokeLine(nearest(start.x + at.x), nearest(start.y + at.y), nearest(end.x + at.x), nearest(end.y + at.y),
        p, fHighColor, fLowColor, fDrawingMode);
}

void BView::StrokeLine(BPoint end, pattern p) { StrokeLine(fPen, end, p); }

void BView::StrokeRect(BRect r, pattern p)
{
    std::optional<emulation::Painter> target = painter();
    if (!target || !r.IsValid())
        return;
    const BPoint at = target->Origin();
    target->StrokeRect(clipping_rect { nearest(r.left + at.x), nearest(r.top + at.y), nearest(r.right + at.x),
                           nearest(r.bottom + at.y) },
        p, fHighColor, fLowColor, fDrawingMode);
}

void BView::DrawString(const char* string, BPoint where)
{
    if (string == nullptr)
        return;
    fPen = BPoint(where.x + fFont.StringWidth(string), where.y);
    std::optional<emulation::Painter> target = painter();
    if (!target)
        return;
    const BPoint at = target->Origin();
    // The x position stays fractional, while the baseline snaps to a whole pixel row. Only a face
    // equal to B_BOLD_FACE selects bold; other values draw plain.
    target->DrawString(double(where.x) + at.x, nearest(where.y + at.y), string,
        fFont.Face() == B_BOLD_FACE ? fonts::Style::bold : fonts::Style::plain, fFont.Size(), fHighColor);
}

void BView::DrawString(const char* string) { DrawString(string, fPen); }
