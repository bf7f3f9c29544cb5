#pragma once

#include <CheckBox.h>
#include <Slider.h>
#include <StringView.h>
#include <View.h>

// The settings panel: three lines of text, three sliders and a check box.
// Each change of a control is written straight into the saver's setting.
class ConfigView : public BView {
public:
    ConfigView(BRect frame, const char* name, int32* num_sparks, int32* trail_length, float* gravity, bool* blending);
    ~ConfigView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

private:
    BSlider* add_slider(float& y, float row_height, const char* name, const char* label, uint32 what, int32 minimum,
        int32 maximum, const char* min_label, const char* max_label, float position);

    BSlider* sparks_slider = nullptr;
    BSlider* trail_slider = nullptr;
    BSlider* gravity_slider = nullptr;
    BCheckBox* blending_box = nullptr;
    BStringView* title_label = nullptr;
    BStringView* version_label = nullptr;
    BStringView* credit_label = nullptr;
    // Borrowed from the saver, which outlives the panel.
    int32* num_sparks;
    int32* trail_length;
    float* gravity;
    bool* blending;
};

// Slider position of a gravity value, and the value a position gives.
float gravity_to_position(float gravity);
float position_to_gravity(float position);
