/*
 * Draws and measures a single line of text. The setters store the text or alignment and invalidate
 * the view, and Draw works out the place from the current font and bounds, so nothing measured is
 * kept between calls.
 */
#include "StringView.h"

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
    // A root view has no parent and keeps its own colours.
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
    const float width = StringWidth(fText.c_str());
    const float room = Bounds().Width();
    float x = 0;
    // Rounded down to a whole pixel: 41 wide in a room of 100 starts at 29, not 29.5. Text wider
    // than the room gets a negative x and runs over the left edge.
    if (fAlignment == B_ALIGN_CENTER)
        x = std::floor((room - width) / 2);
    else if (fAlignment == B_ALIGN_RIGHT)
        x = room - width;
    font_height fh;
    GetFontHeight(&fh);
    DrawString(fText.c_str(), BPoint(x, fh.ascent));
}

void BStringView::SetText(const char* text)
{
    fText = text ? text : "";
    Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Invalidate();
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width != nullptr)
        *width = StringWidth(fText.c_str());
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}
