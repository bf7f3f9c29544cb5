/*
 * Draws a check box with its label and flips its value on a click or key. Mouse events go through
 * a press tracker that also sets the box's fill; an accepted release and the keyboard meet in one
 * toggle, which changes the value and then invokes.
 */
#include "CheckBox.h"

#include <algorithm>
#include <cmath>

#include <InterfaceDefs.h>

namespace {

constexpr float box_size = 12;
constexpr float label_gap = 6;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::AttachedToWindow()
{
    BControl::AttachedToWindow();
    float height;
    GetPreferredSize(nullptr, &height);
    // Only the height is asked for, so the width stays as the frame gave it.
    ResizeTo(Bounds().Width(), height);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width != nullptr)
        *width = box_size + label_gap + StringWidth(Label());
    if (height != nullptr)
        *height = std::max(box_size, std::ceil(fh.ascent + fh.descent + fh.leading));
}

BRect BCheckBox::BoxFrame() const
{
    // BRect edges are inclusive, hence the size less one. With bounds 15 high, top is (15 - 11) /
    // 2 = 2 and the box covers rows 2 to 13.
    const float top = std::floor((Bounds().Height() - (box_size - 1)) / 2);
    return BRect(1, top, box_size, top + box_size - 1);
}

void BCheckBox::Draw(BRect)
{
    const BRect box = BoxFrame();
    SetHighColor(fPress.Pressed() ? ui_color(B_PANEL_BACKGROUND_COLOR) : ui_color(B_CONTROL_BACKGROUND_COLOR));
    FillRect(box);
    SetHighColor(ui_color(B_SHADOW_COLOR));
    StrokeRect(box);
    if (Value() == B_CONTROL_ON) {
        // A tick two pixels thick.
        SetHighColor(IsEnabled() ? ui_color(B_CONTROL_MARK_COLOR) : ui_color(B_CONTROL_BORDER_COLOR));
        // The same two strokes are drawn again one pixel lower. With the box at (1, 2) they first
        // run from (3, 7) to (5, 9) and from (6, 8) to (10, 4).
        for (int32 dy = 0; dy < 2; dy++) {
            StrokeLine(BPoint(box.left + 2, box.top + 5 + dy), BPoint(box.left + 4, box.top + 7 + dy));
            StrokeLine(BPoint(box.left + 5, box.top + 6 + dy), BPoint(box.left + 9, box.top + 2 + dy));
        }
    }

    font_height fh;
    GetFontHeight(&fh);
    const float x = box_size + label_gap;
    const float baseline = std::floor((Bounds().Height() + fh.ascent - fh.descent) / 2 + 0.5f);
    SetHighColor(text_color());
    DrawString(Label(), BPoint(x, baseline));
    draw_focus_mark(x, baseline, StringWidth(Label()));
}

void BCheckBox::toggle()
{
    // Any value other than B_CONTROL_ON turns on. The value is set before invoking, so whoever
    // handles the invocation can read the new state.
    SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
}

void BCheckBox::MouseDown(BPoint) { fPress.Down(*this); }

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*) { fPress.Moved(*this, where); }

void BCheckBox::MouseUp(BPoint where)
{
    if (fPress.Up(*this, where))
        toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER))
        toggle();
    else
        BControl::KeyDown(bytes, numBytes);
}
