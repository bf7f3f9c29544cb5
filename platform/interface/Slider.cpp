/*
 * Keeps a slider's value and position in step and works out where its parts lie. The position is
 * the finer of the two: SetPosition derives the value from it by rounding, and SetValue derives it
 * from the value. The frames are computed afresh from the label, hash marks, bounds and position
 * at each call, so drawing and pointer handling agree without stored geometry.
 */
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include <InterfaceDefs.h>

namespace {

constexpr float bar_with_thumb = 16;
constexpr float hash_mark_height = 6;
// The bar, in the band of the bar with its thumb.
constexpr float bar_top = 5;
constexpr float bar_bottom = 10;
// Half the thumb overhangs either end of the bar's range.
constexpr float bar_inset = 6;
constexpr float thumb_half_width = 5;
constexpr float thumb_top = 1;
constexpr float thumb_bottom = 14;
constexpr float triangle_height = 6;

} // namespace

// A maximum below the minimum is raised to it: 10 and 5 give the range 10 to 10. SetValue relies
// on this, as std::clamp needs its limits in order.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue, int32 maxValue,
    thumb_style thumbType, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fMin(minValue), fMax(std::max(minValue, maxValue)),
      fStyle(thumbType)
{
    BControl::SetValue(fMin);
}

BSlider::~BSlider() = default;

void BSlider::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // The preferred width is at least the present one, so this can widen the slider but not narrow
    // it.
    ResizeToPreferred();
}

void BSlider::SetValue(int32 value)
{
    value = std::clamp(value, fMin, fMax);
    // In the range 0 to 200, the value 50 gives 0.25. A range of one value has no fraction to
    // compute and would divide by zero.
    fPosition = fMax == fMin ? 0.0f : float(double(value - fMin) / double(fMax - fMin));
    BControl::SetValue(value);
    // BControl::SetValue skips its redraw when the value is unchanged, yet the position may have
    // moved.
    Invalidate();
}

void BSlider::SetPosition(float position)
{
    fPosition = std::clamp(position, 0.0f, 1.0f);
    const double value = fMin + double(fPosition) * (fMax - fMin);
    // Calls the base class, as the slider's own SetValue would replace the position by that of the
    // rounded value. In the range 0 to 10, position 0.33 gives 3 and stays 0.33 instead of
    // becoming 0.3.
    BControl::SetValue(static_cast<int32>(std::lround(value)));
    Invalidate();
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    fMinLabel = minLabel ? minLabel : "";
    fMaxLabel = maxLabel ? maxLabel : "";
    Invalidate();
}

void BSlider::SetHashMarks(hash_mark_location where)
{
    fHashMarks = where;
    Invalidate();
}

void BSlider::SetHashMarkCount(int32 count)
{
    fHashMarkCount = count;
    Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum != nullptr)
        *minimum = fMin;
    if (maximum != nullptr)
        *maximum = fMax;
}

float BSlider::line_height() const
{
    font_height fh;
    GetFontHeight(&fh);
    return std::ceil(fh.ascent + fh.descent + fh.leading);
}

float BSlider::bar_band_top() const
{
    float top = Label()[0] != '\0' ? line_height() : 0;
    if (fHashMarks & B_HASH_MARKS_TOP)
        top += hash_mark_height;
    return top;
}

BRect BSlider::BarFrame() const
{
    const float band = bar_band_top();
    return BRect(bar_inset, band + bar_top, Bounds().right - bar_inset, band + bar_bottom);
}

float BSlider::thumb_centre() const
{
    const BRect bar = BarFrame();
    return bar.left + fPosition * bar.Width();
}

BRect BSlider::ThumbFrame() const
{
    const float band = bar_band_top();
    // Rounded to a whole pixel, so that the thumb's edges stay sharp while the position moves in
    // fractions.
    const float centre = std::floor(thumb_centre() + 0.5f);
    // The triangle's tip lies on the bar's last row: with the band at 0 it spans rows 9 to 15.
    if (fStyle == B_TRIANGLE_THUMB)
        return BRect(centre - triangle_height, band + bar_bottom - 1, centre + triangle_height,
            band + bar_bottom - 1 + triangle_height);
    return BRect(centre - thumb_half_width, band + thumb_top, centre + thumb_half_width, band + thumb_bottom);
}

BRect BSlider::HashMarksFrame() const
{
    const BRect bar = BarFrame();
    const float band = bar_band_top();
    const float top = (fHashMarks & B_HASH_MARKS_TOP) ? band - hash_mark_height : band;
    const float bottom = (fHashMarks & B_HASH_MARKS_BOTTOM) ? band + bar_with_thumb + hash_mark_height
                                                            : band + bar_with_thumb;
    // The edges are inclusive, hence the - 1: without hash marks, a band at 0 covers rows 0 to 15.
    return BRect(bar.left, top, bar.right, bottom - 1);
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    const float line = line_height();
    float h = bar_with_thumb;
    if (Label()[0] != '\0')
        h += line;
    if (fHashMarks & B_HASH_MARKS_TOP)
        h += hash_mark_height;
    if (fHashMarks & B_HASH_MARKS_BOTTOM)
        h += hash_mark_height;
    if (!fMinLabel.empty() || !fMaxLabel.empty())
        h += line;
    // The 8 keeps a gap between the two limit labels.
    const float labels = StringWidth(fMinLabel.c_str()) + StringWidth(fMaxLabel.c_str()) + 8;
    if (width != nullptr)
        *width = std::max({ Bounds().Width(), StringWidth(Label()), labels });
    if (height != nullptr)
        *height = h;
}
