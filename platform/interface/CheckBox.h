#pragma once

#include <Control.h>

#include "press_tracking.h"

// A box with a check mark when its value is B_CONTROL_ON, and its label to
// the right. A click (press and release inside) or Space toggles it and
// invokes it.
class BCheckBox : public BControl {
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

    // Takes the height its box and label need; keeps its width.
    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

    void GetPreferredSize(float* width, float* height) override;

    // Where the box lies, in the view's coordinates.
    BRect BoxFrame() const;

private:
    void toggle();

    PressTracking fPress;
};
