#pragma once

#include <string>

#include <Invoker.h>
#include <View.h>

enum {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

// A view that holds a value and tells its target when the user changes it.
class BControl : public BView, public BInvoker {
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags);
    ~BControl() override;

    // Takes the parent's view colour, so that the control sits on its panel.
    void AttachedToWindow() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Adds "when" and "be:value" to the copy that goes to the target.
    status_t Invoke(BMessage* message = nullptr) override;

protected:
    // The label's colour: dimmed while the control is disabled.
    rgb_color text_color() const;
    // The line under the label by which a control shows that it has the
    // keyboard focus, from x to x + width on the row below the baseline.
    void draw_focus_mark(float x, float baseline, float width);

private:
    std::string fLabel;
    int32 fValue = 0;
    bool fEnabled = true;
};
