/*
 * Follows a press from pointer down to release; Moved and Up do nothing unless Down has started
 * one, and Up ends it wherever the pointer is.
 */
#include "press_tracking.h"

#include <Control.h>

void PressTracking::Down(BControl& control)
{
    if (!control.IsEnabled())
        return;
    control.MakeFocus(true);
    fTracking = true;
    fPressed = true;
    control.Invalidate();
    control.SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void PressTracking::Moved(BControl& control, BPoint where)
{
    if (!fTracking)
        return;
    const bool inside = control.Bounds().Contains(where);
    // Redraws only when the pointer crosses the control's edge.
    if (inside != fPressed) {
        fPressed = inside;
        control.Invalidate();
    }
}

bool PressTracking::Up(BControl& control, BPoint where)
{
    if (!fTracking)
        return false;
    fTracking = false;
    fPressed = false;
    control.Invalidate();
    return control.Bounds().Contains(where);
}
