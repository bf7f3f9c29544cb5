/*
 * Drives the settings panel through its own controls and checks its layout, the values it shows,
 * what it writes back and how a running saver reacts. The fixture owns four settings and hands
 * their addresses to the panel, so a test can move a control, invoke it and read the setting
 * directly. Settings must have their values before build() runs if the controls are to show them.
 * The last two tests let a saver create the panel through StartConfig and observe the outcome
 * through SaveState and the drawn pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <CheckBox.h>
#include <Slider.h>
#include <StringView.h>

#include "config_view.h"
#include "moteswarm.h"
#include "moteswarm_version.h"
#include "saver_fixture.h"
#include "settings.h"

namespace {

// Stands behind the panel in the handler chain and keeps the message codes in order of arrival.
struct Recorder : BHandler {
    std::vector<uint32> received;
    void MessageReceived(BMessage* message) override { received.push_back(message->what); }
};

// A panel on an attached view, over settings that the test owns.
struct Panel : testing::Test {
    int32 num_sparks = 16;
    int32 trail_length = 24;
    float gravity = -3;
    bool blending = false;
    SaverStage stage { 320, 400 };
    ConfigView* panel = nullptr;

    void build()
    {
        panel = new ConfigView(stage.view.Bounds(), "configs", &num_sparks, &trail_length, &gravity, &blending);
        // From here the view owns the panel and deletes it with its other children, so the fixture
        // keeps a plain pointer and must not delete it.
        stage.view.AddChild(panel);
    }
    BSlider* slider(const char* name) { return dynamic_cast<BSlider*>(panel->FindView(name)); }
    BCheckBox* box() { return dynamic_cast<BCheckBox*>(panel->FindView("const:checkbox1")); }

    // What the panel stores when the user leaves a slider at `position`.
    template <typename T> T moved(const char* name, float position, T* setting)
    {
        slider(name)->SetPosition(position);
        // SetPosition alone only moves the thumb. Invoke sends the message that makes the panel
        // write the setting, and the next line relies on it having been handled already.
        slider(name)->Invoke();
        return *setting;
    }
};

} // namespace

TEST_F(Panel, RowsFollowTheFontMetricsAndThePreferredSliderHeight)
{
    build();
    font_height fh;
    panel->GetFontHeight(&fh);
    const float line_h = fh.ascent + fh.descent + fh.leading;
    const float h = fh.descent + fh.leading;
    const float width = stage.view.Bounds().Width();

    // Three labels, three sliders and one check box; the loop below relies on the labels coming
    // first.
    ASSERT_EQ(panel->CountChildren(), 7);
    const std::string texts[] = { "Moteswarm",
        std::string("Version ") + moteswarm_version + " -- " + moteswarm_release_date };
    for (int32 i = 0; i < 3; i++) {
        auto* label = dynamic_cast<BStringView*>(panel->ChildAt(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Frame(), BRect(0, i * line_h, width, i * line_h + line_h)) << i;
        EXPECT_EQ(label->Alignment(), B_ALIGN_CENTER);
        // The third label has no entry in texts, so only its frame and alignment are checked.
        if (i < 2) {
            EXPECT_EQ(label->Text(), texts[i]);
        }
    }

    // Each control is given a frame h tall and, once attached, takes the
    // height it needs from there down; the rows' pitch stays slider_h + h.
    float y = 5 * line_h;
    // The labels fill three lines and two more stay empty, which is why the first slider starts at
    // five line heights.
    for (const char* name : { "const:slider1", "const:slider2", "const:slider3" }) {
        BSlider* s = slider(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->HashMarks(), B_HASH_MARKS_BOTTOM);
        EXPECT_EQ(s->HashMarkCount(), 10);
        float pw, slider_h;
        s->GetPreferredSize(&pw, &slider_h);
        EXPECT_EQ(s->Frame(), BRect(0, y, width, y + slider_h)) << name;
        y += slider_h + h;
    }
    ASSERT_NE(box(), nullptr);
    float bw, bh;
    box()->GetPreferredSize(&bw, &bh);
    // If the box needed no more than h, the frame check below could not tell a resized box from
    // one left at its initial height.
    EXPECT_GT(bh, h);
    EXPECT_EQ(box()->Frame(), BRect(0, y, width, y + bh));
    EXPECT_STREQ(box()->Label(), "Enable blending");
    EXPECT_EQ(panel->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
}

TEST_F(Panel, ShowsTheSettings)
{
    build();
    // The position is the setting divided by its maximum: 16 / 512 here and 24 / 128 on the next
    // line. Both are exact in binary, so equality is a fair test.
    EXPECT_EQ(slider("const:slider1")->Position(), 0.03125f);
    EXPECT_EQ(slider("const:slider2")->Position(), 0.1875f);
    // 0.5 - 0.5 x 3 / 10.01, about 0.35015.
    EXPECT_EQ(slider("const:slider3")->Position(), static_cast<float>(0.5 - 1.5 / 10.01));
    EXPECT_EQ(box()->Value(), B_CONTROL_OFF);
    EXPECT_STREQ(slider("const:slider3")->MinLimitLabel(), "Repulse");
    EXPECT_STREQ(slider("const:slider3")->MaxLimitLabel(), "Attract");
}

TEST_F(Panel, GravityPositionsOfStoredValues)
{
    // Zero gravity sits in the middle, and each half has its own scale: 5.01 spans the upper half
    // and 10.01 the lower.
    EXPECT_EQ(gravity_to_position(0), 0.5f);
    EXPECT_EQ(gravity_to_position(5.01f), 1.0f);
    // The float -10.01f is not exactly -10.01, so the result may miss zero by a rounding error.
    EXPECT_NEAR(gravity_to_position(-10.01f), 0.0f, 1e-7f);
    blending = true;
    gravity = 0;
    build();
    EXPECT_EQ(slider("const:slider3")->Position(), 0.5f);
    EXPECT_EQ(box()->Value(), B_CONTROL_ON);
}

TEST_F(Panel, SliderEndsStayInsideTheSaversRanges)
{
    build();
    // Position 0 would scale to zero sparks; the stored value is held at 2, the smallest count
    // that loading accepts.
    EXPECT_EQ(moved("const:slider1", 0.0f, &num_sparks), 2);
    EXPECT_EQ(moved("const:slider1", 1.0f, &num_sparks), 512);
    EXPECT_EQ(moved("const:slider1", 0.5f, &num_sparks), 256);
    EXPECT_EQ(moved("const:slider2", 0.0f, &trail_length), 3);
    EXPECT_EQ(moved("const:slider2", 1.0f, &trail_length), 128);
    // 0.02 x 128 is 2.56, below the minimum trail length, so 3 is stored.
    EXPECT_EQ(moved("const:slider2", 0.02f, &trail_length), 3);
    EXPECT_EQ(moved("const:slider3", 0.5f, &gravity), 0.0f);
    // The top end stops short of 5.01: this position and 1.0 both store 5.01 x 0.98, the value
    // that position 0.99 stands for.
    EXPECT_EQ(moved("const:slider3", 0.995f, &gravity), 4.9098f);
    EXPECT_EQ(moved("const:slider3", 1.0f, &gravity), 4.9098f);
    // Halfway down the lower half, hence half of -10.01.
    EXPECT_EQ(moved("const:slider3", 0.25f, &gravity), -5.005f);
    // The "Repulse" end stores the nearest value that survives a reload.
    EXPECT_EQ(moved("const:slider3", 0.0f, &gravity), lowest_gravity);
}

TEST_F(Panel, DefaultGravityReadsBackUpToFloatRounding)
{
    build();
    // Invoking an unmoved slider still recomputes gravity from its position, and the trip through
    // a float position lands on the neighbour of -3.
    slider("const:slider3")->Invoke();
    EXPECT_EQ(gravity, -3.0000002f);
    // Controls left alone keep their stored values exactly.
    EXPECT_EQ(num_sparks, 16);
    EXPECT_EQ(trail_length, 24);
}

TEST_F(Panel, CheckBoxIsOnOnlyForOne)
{
    build();
    // 2 and -1 are nonzero yet must store false, so a plain conversion of the control's value to
    // bool would fail here.
    for (const auto& [value, expected] : { std::pair { 1, true }, { 0, false }, { 2, false }, { -1, false } }) {
        box()->SetValue(value);
        box()->Invoke();
        EXPECT_EQ(blending, expected) << value;
    }
}

TEST_F(Panel, EveryMessageReachesTheBaseClass)
{
    build();
    Recorder next;
    panel->SetNextHandler(&next);
    // A code that none of the panel's controls send: it must change no setting and still be passed
    // on.
    BMessage other(0x61626364);
    panel->MessageReceived(&other);
    EXPECT_EQ(num_sparks, 16);
    EXPECT_EQ(trail_length, 24);
    EXPECT_EQ(gravity, -3.0f);
    EXPECT_FALSE(blending);
    // Messages that the panel handles itself must be passed on as well, so these two codes follow
    // the first in the recorder.
    slider("const:slider1")->Invoke();
    box()->Invoke();
    EXPECT_EQ(next.received, (std::vector<uint32> { 0x61626364, 0x63767330, 0x63766231 }));
}

TEST(PanelAndSaver, RepulseEndSurvivesSaveAndLoad)
{
    BMessage empty;
    auto saver = std::make_unique<Moteswarm>(&empty, 0);
    SaverStage stage(320, 400);
    saver->StartConfig(&stage.view);
    auto* gravity = dynamic_cast<BSlider*>(stage.view.FindView("const:slider3"));
    ASSERT_NE(gravity, nullptr);
    gravity->SetPosition(0);
    gravity->Invoke();

    BMessage stored;
    saver->SaveState(&stored);
    auto reloaded = std::make_unique<Moteswarm>(&stored, 0);
    // Saving from the reloaded saver shows what its constructor accepted; a rejected gravity would
    // come back as the default -3.
    BMessage again;
    reloaded->SaveState(&again);
    float value;
    ASSERT_EQ(again.FindFloat("gravity", &value), B_OK);
    EXPECT_EQ(value, lowest_gravity);
}

TEST(PanelAndSaver, ChangeRestartsTheSwarmOnTheNextFrame)
{
    BMessage empty;
    auto saver = std::make_unique<Moteswarm>(&empty, 0);
    SaverStage stage(256, 192);
    // The panel gets a display of its own, so its controls do not count as coloured pixels on the
    // saver's screen.
    SaverStage settings_window(320, 400);
    saver->StartConfig(&settings_window.view);
    ASSERT_NE(settings_window.view.FindView("configs"), nullptr);

    stage.start(*saver, 7, false);
    stage.run(0, 200);
    // Without something drawn first, the black screen expected later would prove nothing.
    ASSERT_GT(coloured_pixels(stage.screen), 0);

    // Left where it is, the slider restores the same count: no restart.
    auto* sparks = dynamic_cast<BSlider*>(settings_window.view.FindView("const:slider1"));
    sparks->Invoke();
    stage.run(200, 1);
    EXPECT_GT(coloured_pixels(stage.screen), 0);

    // 0.25 x 512 gives 128 sparks instead of 16. The next frame drawn must then be black, since
    // the restart wipes the old trails.
    sparks->SetPosition(0.25f);
    sparks->Invoke();
    stage.run(201, 1);
    EXPECT_TRUE(all_black(stage.screen));
    BMessage stored;
    saver->SaveState(&stored);
    int32 count;
    ASSERT_EQ(stored.FindInt32("num_sparks", &count), B_OK);
    EXPECT_EQ(count, 128);
}
