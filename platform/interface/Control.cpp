/*
 * Keeps a control's label, value and enabled state, and sends a message on request. The setters
 * store the new state and invalidate the view, so it shows at the next drawing. Invoke reads the
 * stored value, so SetValue has to run before it.
 */
#include "Control.h"

#include <chrono>

#include <InterfaceDefs.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), fLabel(label ? label : "")
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BControl::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // fEnabled is already false here, so whatever the loss of focus calls sees a disabled control.
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
    BMessage* source = message ? message : Message();
    if (source == nullptr)
        return B_BAD_VALUE;
    // The fields go on a copy; added to the stored message, they would pile up with each call.
    BMessage copy(*source);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    copy.AddInt64("when", std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    copy.AddInt32("be:value", fValue);
    return BInvoker::Invoke(&copy);
}

rgb_color BControl::text_color() const
{
    if (fEnabled)
        return ui_color(B_CONTROL_TEXT_COLOR);
    return ui_color(B_CONTROL_BORDER_COLOR);
}

void BControl::draw_focus_mark(float x, float baseline, float width)
{
    if (!IsFocus() || width <= 0)
        return;
    SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
    // Both ends are drawn, hence the - 1: x = 0 and width = 40 cover columns 0 to 39.
    StrokeLine(BPoint(x, baseline + 2), BPoint(x + width - 1, baseline + 2));
}
