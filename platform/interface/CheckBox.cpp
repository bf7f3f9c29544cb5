#include "CheckBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float box_size = 12;
constexpr float label_gap = 6;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width != nullptr)
        *width = box_size + label_gap + StringWidth(Label());
    if (height != nullptr)
        *height = std::max(box_size, std::ceil(fh.ascent + fh.descent + fh.leading));
}
