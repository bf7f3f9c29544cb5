/*
 * Builds the settings panel and turns each control's message into a value written through the
 * saver's pointers. AttachedToWindow lays out the labels, sliders and check box from top to bottom
 * along one running y, and makes this view the target of each control, so that their messages
 * arrive in MessageReceived. Slider positions are fractions from 0 to 1. Counts scale with their
 * maximum, while gravity uses a pair of opposite mappings that put zero at 0.5.
 */
#include "config_view.h"

#include <atomic>
#include <cmath>
#include <string>

#include "moteswarm_version.h"
#include "settings.h"

namespace {

constexpr uint32 sparks_changed = 0x63767330;   // 'cvs0'
constexpr uint32 trail_changed = 0x63767331;    // 'cvs1'
constexpr uint32 gravity_changed = 0x63767332;  // 'cvs2'
constexpr uint32 blending_changed = 0x63766231; // 'cvb1'

// Turned positive, as the size of the repelling range; the sign comes back from the side of the
// middle that the slider is on.
constexpr double repulse_end = -min_gravity;
constexpr double attract_end = max_gravity;
// Limits the offset from the middle on the attracting side, so position 1 gives 0.98 of
// max_gravity.
constexpr double attract_cap = 0.49;

// A slider's position runs from 0 to 1 over the whole count.
constexpr float sparks_per_step = 1.0f / max_num_sparks;
constexpr float trail_per_step = 1.0f / max_trail_length;

// The drawing thread reads each setting while the panel's thread writes it:
// one atomic store of the final value.
template <typename T> void store(T* setting, T value)
{
    // Relaxed order ties no setting to another: a frame may see one change before it sees the
    // next.
    std::atomic_ref<T>(*setting).store(value, std::memory_order_relaxed);
}

int32 slider_count(float position, float scale, int32 low_limit, int32 minimum, int32 maximum)
{
    // The cast drops the fraction. With scale 200, low_limit 0 and minimum 1, position 0.503 gives
    // 100.6 and so 100, while 0.004 gives 0 and so the minimum, 1.
    const int32 n = static_cast<int32>(position * scale);
    if (n <= low_limit)
        return minimum;
    return n > maximum ? maximum : n;
}

} // namespace

// Each sign has its own half of the slider, so zero stays in the middle even if the two ranges
// differ. Half of repulse_end lands at 0.25, half of attract_end at 0.75.
float gravity_to_position(float gravity)
{
    if (gravity < 0)
        return static_cast<float>(0.5 - 0.5 * std::fabs(double(gravity)) / repulse_end);
    return static_cast<float>(0.5 + 0.5 * double(gravity) / attract_end);
}

float position_to_gravity(float position)
{
    // Distance from the middle, from -0.5 to 0.5; doubling it gives the share of the range on that
    // side. Position 0.25 becomes -0.25 and then minus half of repulse_end.
    float g = static_cast<float>(double(position) - 0.5);
    if (double(g) > attract_cap)
        g = static_cast<float>(attract_cap);
    const float gravity = static_cast<float>(g < 0 ? 2.0 * g * repulse_end : 2.0 * g * attract_end);
    // -10.01 as a float lies below the saver's load-time limit; store the
    // nearest value that the limit accepts, so the choice survives a reload.
    return gravity < lowest_gravity ? lowest_gravity : gravity;
}

ConfigView::ConfigView(BRect frame, const char* name, int32* num_sparks, int32* trail_length, float* gravity,
    bool* blending)
    : BView(frame, name, B_FOLLOW_ALL, 0), num_sparks(num_sparks), trail_length(trail_length), gravity(gravity),
      blending(blending)
{
}

ConfigView::~ConfigView() = default;

// Places a slider at y and moves y past it for the next control. h serves twice: as the height of
// the frame asked for, and as the gap added to the preferred height.
BSlider* ConfigView::add_slider(float& y, float h, const char* name, const char* label, uint32 what, int32 minimum,
    int32 maximum, const char* min_label, const char* max_label, float position)
{
    const float width = Bounds().right - Bounds().left;
    BSlider* slider = new BSlider(BRect(0, y, width, y + h), name, label, new BMessage(what), minimum, maximum,
        B_BLOCK_THUMB, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
    slider->SetHashMarkCount(10);
    slider->SetLimitLabels(min_label, max_label);
    slider->SetPosition(position);
    AddChild(slider);
    // Without this the control would send its messages to the window. It follows AddChild and
    // needs this view attached, because a null looper means the one that the view belongs to.
    slider->SetTarget(this, nullptr);
    float preferred_width;
    float preferred_height;
    slider->GetPreferredSize(&preferred_width, &preferred_height);
    y += preferred_height + h;
    return slider;
}

void ConfigView::AttachedToWindow()
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

    font_height fh;
    GetFontHeight(&fh);
    const float line = fh.ascent + fh.descent + fh.leading;
    const float width = Bounds().right - Bounds().left;
    float y = 0;

    BStringView** labels[] = { &title_label, &version_label, &credit_label };
    // A named string, since texts keeps a pointer into it until the labels are made.
    const std::string version = std::string("Version ") + moteswarm_version + " -- " + moteswarm_release_date;
    const char* texts[] = { "Moteswarm", version.c_str(), "Written by the Moteswarm developers" };
    for (int i = 0; i < 3; i++) {
        BStringView* label = new BStringView(BRect(0, y, width, y + line), B_EMPTY_STRING, texts[i],
            B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
        label->SetAlignment(B_ALIGN_CENTER);
        AddChild(label);
        *labels[i] = label;
        y += line;
    }
    y += 2 * line;

    // The controls' rows leave out the ascent.
    const float h = fh.descent + fh.leading;
    const SettingDescription& sparks = setting_descriptions[num_sparks_index];
    const SettingDescription& trail = setting_descriptions[trail_length_index];
    const SettingDescription& gravity_setting = setting_descriptions[gravity_index];
    sparks_slider = add_slider(y, h, "const:slider1", sparks.label, sparks_changed, min_num_sparks, max_num_sparks,
        sparks.low_label, sparks.high_label, *num_sparks * sparks_per_step);
    trail_slider = add_slider(y, h, "const:slider2", trail.label, trail_changed, min_trail_length, max_trail_length,
        trail.low_label, trail.high_label, *trail_length * trail_per_step);
    // The limits 1 and 200 are not gravity values; only the slider's position is read back.
    gravity_slider = add_slider(y, h, "const:slider3", gravity_setting.label, gravity_changed, 1, 200,
        gravity_setting.low_label, gravity_setting.high_label, gravity_to_position(*gravity));

    blending_box = new BCheckBox(BRect(0, y, width, y + h), "const:checkbox1",
        setting_descriptions[blending_index].label, new BMessage(blending_changed), B_FOLLOW_LEFT | B_FOLLOW_TOP,
        B_WILL_DRAW | B_NAVIGABLE);
    blending_box->SetValue(*blending ? B_CONTROL_ON : B_CONTROL_OFF);
    AddChild(blending_box);
    blending_box->SetTarget(this, nullptr);
}

void ConfigView::MessageReceived(BMessage* message)
{
    // Before AttachedToWindow there are no controls to read.
    const uint32 what = sparks_slider != nullptr ? message->what : 0;
    // When there are no controls yet, 0 matches no case and the message just goes on to BView.
    switch (what) {
    case sparks_changed:
        // The low limit is one below the minimum, so a count equal to the minimum passes through
        // unchanged.
        store(num_sparks,
            slider_count(sparks_slider->Position(), max_num_sparks, min_num_sparks - 1, min_num_sparks,
                max_num_sparks));
        break;
    case trail_changed:
        store(trail_length,
            slider_count(trail_slider->Position(), max_trail_length, min_trail_length - 1, min_trail_length,
                max_trail_length));
        break;
    case gravity_changed: store(gravity, position_to_gravity(gravity_slider->Position())); break;
    case blending_changed: store(blending, blending_box->Value() == B_CONTROL_ON); break;
    default: break;
    }
    // The base class gets handled messages too, and must get the others for the view's normal
    // behaviour.
    BView::MessageReceived(message);
}
