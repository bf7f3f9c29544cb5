#pragma once

#include <Point.h>

class BControl;

// A press on a control that acts on release, as a button or a check box does:
// held from the pointer's going down, shown pressed while the pointer is over
// the control, taking effect only when released over it.
class PressTracking {
public:
    // Nothing happens on a disabled control.
    void Down(BControl& control);
    void Moved(BControl& control, BPoint where);
    // Whether the press ended over the control.
    bool Up(BControl& control, BPoint where);
    bool Pressed() const { return fPressed; }

private:
    bool fTracking = false;
    bool fPressed = false;
};
