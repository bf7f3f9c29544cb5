#include "StringView.h"

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width != nullptr)
        *width = StringWidth(fText.c_str());
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}
