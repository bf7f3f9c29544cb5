// How a slider looks and how it follows the pointer and the keys.
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include <InterfaceDefs.h>

// The thumb comes last because it lies over the bar and hides the end of the filled part.
void BSlider::Draw(BRect)
{
    draw_labels();
    draw_bar();
    draw_hash_marks();
    draw_thumb();
}

void BSlider::draw_labels()
{
    font_height fh;
    GetFontHeight(&fh);
    SetHighColor(text_color());
    if (Label()[0] != '\0') {
        DrawString(Label(), BPoint(0, fh.ascent));
        draw_focus_mark(0, fh.ascent, StringWidth(Label()));
        // The focus mark may have left its own colour set, and the limit labels below need the
        // text colour.
        SetHighColor(text_color());
    }
    if (fMinLabel.empty() && fMaxLabel.empty())
        return;
    // The frame's bottom is its last row, so the text line starts one further down: without label
    // or marks, the bottom is 15 and the line starts at 16.
    const float baseline = HashMarksFrame().bottom + 1 + fh.ascent;
    DrawString(fMinLabel.c_str(), BPoint(0, baseline));
    DrawString(fMaxLabel.c_str(), BPoint(Bounds().Width() - StringWidth(fMaxLabel.c_str()), baseline));
}

void BSlider::draw_bar()
{
    const BRect bar = BarFrame();
    SetHighColor(ui_color(B_CONTROL_BACKGROUND_COLOR));
    FillRect(bar);
    SetHighColor(IsEnabled() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : ui_color(B_PANEL_BACKGROUND_COLOR));
    // Ends at the exact centre, not the thumb's rounded one; the thumb covers the difference.
    FillRect(BRect(bar.left, bar.top, thumb_centre(), bar.bottom));
    SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
    // Drawn after both fills, which would otherwise paint over the outline.
    StrokeRect(bar);
}

void BSlider::draw_hash_marks()
{
    if (fHashMarks == B_HASH_MARKS_NONE || fHashMarkCount < 1)
        return;
    const BRect bar = BarFrame();
    const BRect marks = HashMarksFrame();
    SetHighColor(ui_color(B_SHADOW_COLOR));
    for (int32 i = 0; i < fHashMarkCount; i++) {
        // A single mark goes in the middle, as the formula for several would divide by zero. Five
        // marks on a bar from 6 to 206 stand at 6, 56, 106, 156 and 206, so the first and last
        // meet the bar's ends.
        const float x = fHashMarkCount == 1
            ? bar.left + bar.Width() / 2
            : std::floor(bar.left + bar.Width() * float(i) / float(fHashMarkCount - 1) + 0.5f);
        if (fHashMarks & B_HASH_MARKS_TOP)
            StrokeLine(BPoint(x, marks.top + 1), BPoint(x, marks.top + 4));
        if (fHashMarks & B_HASH_MARKS_BOTTOM)
            StrokeLine(BPoint(x, marks.bottom - 4), BPoint(x, marks.bottom - 1));
    }
}

void BSlider::draw_thumb()
{
    const BRect thumb = ThumbFrame();
    // With a label, the line under it shows the focus; the thumb takes that over only when there
    // is none.
    const bool show_focus = IsFocus() && Label()[0] == '\0';
    if (fStyle == B_TRIANGLE_THUMB) {
        const float centre = (thumb.left + thumb.right) / 2;
        SetHighColor(show_focus ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : ui_color(B_SHADOW_COLOR));
        // Each row is two pixels wider than the one above: a height of 6 gives seven rows, from 1
        // to 13 pixels wide.
        for (int32 i = 0; i <= int32(thumb.Height()); i++) {
            const float row = float(i);
            FillRect(BRect(centre - row, thumb.top + row, centre + row, thumb.top + row));
        }
        return;
    }
    SetHighColor(IsEnabled() ? ui_color(B_SHINE_COLOR) : ui_color(B_PANEL_BACKGROUND_COLOR));
    FillRect(thumb);
    SetHighColor(show_focus ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : ui_color(B_SHADOW_COLOR));
    StrokeRect(thumb);
    const float centre = (thumb.left + thumb.right) / 2;
    SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
    StrokeLine(BPoint(centre, thumb.top + 3), BPoint(centre, thumb.bottom - 3));
}

bool BSlider::follow_pointer(float x)
{
    const BRect bar = BarFrame();
    // Written as a negation so that a NaN width is turned away too; the division below needs a
    // positive width.
    if (!(bar.Width() > 0))
        return false;
    // With the bar from 6 to 206 and a grab offset of 4, a pointer at 116 gives (116 - 4 - 6) /
    // 200 = 0.53. Beyond the ends the thumb stops at 0 or 1.
    const float position = std::clamp(static_cast<float>(double(x - fGrabOffset - bar.left) / double(bar.Width())),
        0.0f, 1.0f);
    if (position == fPosition)
        return false;
    SetPosition(position);
    // Sent after SetPosition, so the message carries the new value. It goes out for each change of
    // position, even one that rounds to the same value.
    if (fModification)
        Invoke(fModification.get());
    return true;
}

void BSlider::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    MakeFocus(true);
    fTracking = true;
    // Kept before the press can move the thumb, so that MouseUp also counts a jump made by the
    // press itself.
    fPressPosition = fPosition;
    // A press on the thumb keeps the thumb where it is under the pointer; a
    // press on the bar brings the thumb's centre there.
    fGrabOffset = ThumbFrame().Contains(where) ? where.x - thumb_centre() : 0;
    follow_pointer(where.x);
    // Asks for pointer events outside the view as well, so that a drag goes on when the pointer
    // leaves it.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fTracking)
        follow_pointer(where.x);
}

void BSlider::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    follow_pointer(where.x);
    fTracking = false;
    // A drag that ends where it began sends nothing here, though modification messages may have
    // gone out on the way.
    if (fPosition != fPressPosition)
        Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
    // The keys handled below are single bytes; longer input and a disabled slider's keys go to the
    // base class.
    if (!IsEnabled() || numBytes != 1) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // A step is the key increment's share of the range, added to the
    // position as it is, so that a step always moves the value.
    const double step = fMax == fMin ? 0.0 : double(fKeyIncrement) / double(fMax - fMin);
    float position;
    switch (bytes[0]) {
    case B_LEFT_ARROW:
    case B_DOWN_ARROW: position = static_cast<float>(double(fPosition) - step); break;
    case B_RIGHT_ARROW:
    case B_UP_ARROW: position = static_cast<float>(double(fPosition) + step); break;
    case B_HOME: position = 0; break;
    case B_END: position = 1; break;
    default: BControl::KeyDown(bytes, numBytes); return;
    }
    position = std::clamp(position, 0.0f, 1.0f);
    // At an end of the range a further step changes nothing, so no message is sent.
    if (position == fPosition)
        return;
    SetPosition(position);
    Invoke();
}
