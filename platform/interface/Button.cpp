/*
 * Draws a push button and turns clicks and keys into an invocation. The mouse handlers feed one
 * press tracker, whose state picks the face colour in drawing and whose answer on release decides
 * whether to invoke; keys bypass it.
 */
#include "Button.h"

#include <algorithm>
#include <cmath>

#include <InterfaceDefs.h>

namespace {

constexpr float min_width = 75;
constexpr float padding_x = 20;
constexpr float padding_y = 10;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    // Either pointer may be null when the caller wants one measure. A label 40 wide needs 60 and
    // gets the minimum 75; one 60.5 wide gets 81.
    if (width != nullptr)
        *width = std::max(min_width, std::ceil(StringWidth(Label()) + padding_x));
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent + fh.leading + padding_y);
}

void BButton::Draw(BRect)
{
    const BRect face = Bounds();
    SetHighColor(fPress.Pressed() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : ui_color(B_CONTROL_BACKGROUND_COLOR));
    FillRect(face);
    SetHighColor(ui_color(B_SHINE_COLOR));
    StrokeLine(BPoint(face.left + 1, face.top + 1), BPoint(face.right - 1, face.top + 1));
    SetHighColor(ui_color(B_SHADOW_COLOR));
    StrokeRect(face);

    font_height fh;
    GetFontHeight(&fh);
    const float width = StringWidth(Label());
    // Adding a half before flooring rounds to a whole pixel: a face width of 74 and a label of 41
    // give 16.5, so x is 17.
    const float x = std::floor((face.Width() - width) / 2 + 0.5f);
    const float baseline = std::floor((face.Height() + fh.ascent - fh.descent) / 2 + 0.5f);
    SetHighColor(text_color());
    DrawString(Label(), BPoint(x, baseline));
    draw_focus_mark(x, baseline, width);
}

void BButton::MouseDown(BPoint) { fPress.Down(*this); }

void BButton::MouseMoved(BPoint where, uint32, const BMessage*) { fPress.Moved(*this, where); }

void BButton::MouseUp(BPoint where)
{
    if (fPress.Up(*this, where))
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    // Other keys, and these two while disabled, go on to the base class.
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER))
        Invoke();
    else
        BControl::KeyDown(bytes, numBytes);
}
