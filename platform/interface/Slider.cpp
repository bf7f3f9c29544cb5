#include "Slider.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float bar_with_thumb = 16;
constexpr float hash_mark_height = 6;

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
    int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fMin(minValue),
      fMax(std::max(minValue, maxValue)), fStyle(thumbType)
{
    BControl::SetValue(fMin);
}

BSlider::~BSlider() = default;

void BSlider::SetValue(int32 value)
{
    value = std::clamp(value, fMin, fMax);
    fPosition = fMax == fMin ? 0.0f : float(double(value - fMin) / double(fMax - fMin));
    BControl::SetValue(value);
}

void BSlider::SetPosition(float position)
{
    fPosition = std::clamp(position, 0.0f, 1.0f);
    const double value = fMin + double(fPosition) * (fMax - fMin);
    BControl::SetValue(static_cast<int32>(std::lround(value)));
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    fMinLabel = minLabel ? minLabel : "";
    fMaxLabel = maxLabel ? maxLabel : "";
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum != nullptr)
        *minimum = fMin;
    if (maximum != nullptr)
        *maximum = fMax;
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    const float line = std::ceil(fh.ascent + fh.descent + fh.leading);
    float h = bar_with_thumb;
    if (Label()[0] != '\0')
        h += line;
    if (fHashMarks & B_HASH_MARKS_TOP)
        h += hash_mark_height;
    if (fHashMarks & B_HASH_MARKS_BOTTOM)
        h += hash_mark_height;
    if (!fMinLabel.empty() || !fMaxLabel.empty())
        h += line;
    const float labels = StringWidth(fMinLabel.c_str()) + StringWidth(fMaxLabel.c_str()) + 8;
    if (width != nullptr)
        *width = std::max({ Bounds().Width(), StringWidth(Label()), labels });
    if (height != nullptr)
        *height = h;
}
