/*
 * Sends keys and pointer events to a window holding a slider, a check box, a line of text and a
 * button, and checks focus, values and the messages that come out. Input is posted to the window
 * and takes effect when stage.pass() runs; key() and click() include that pass, while press(),
 * move() and release() leave it to the test. The controls send their messages to a Target view in
 * the same window, which records them for counting. The last test uses a bare window to check the
 * order in which its views are detached and deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Slider.h>
#include <StringView.h>

#include "window_stage.h"

namespace {

constexpr uint32 slider_moved = 0x736c6431;   // 'sld1'
constexpr uint32 slider_dragged = 0x736c6432; // 'sld2'
constexpr uint32 box_ticked = 0x626f7831;     // 'box1'
constexpr uint32 button_pushed = 0x62746e31;  // 'btn1'
// Key bytes are passed as a C string, so the single arrow code needs a terminating zero.
constexpr char right_arrow[] = { B_RIGHT_ARROW, 0 };
constexpr char left_arrow[] = { B_LEFT_ARROW, 0 };
constexpr char space[] = " ";
constexpr char tab[] = "\t";

// A view of the window that hears the controls' messages, and on which
// thread.
class Target : public BView {
public:
    // Flags of 0 leave out B_NAVIGABLE, so this view does not become a stop for the Tab key.
    Target() : BView(BRect(0, 0, 0, 0), "target", B_FOLLOW_NONE, 0) {}
    void MessageReceived(BMessage* message) override
    {
        received.push_back(message->what);
        // Pushed together with the code above, so entry i of both vectors describes the same
        // message.
        threads.push_back(std::this_thread::get_id());
    }
    int count(uint32 what) const { return int(std::count(received.begin(), received.end(), what)); }
    std::vector<uint32> received;
    std::vector<std::thread::id> threads;
};

// A window with a slider, a check box, a line of text and a button.
struct Controls : testing::Test {
    // Declared first and so destroyed last. The window inside it owns the controls once they are
    // added, which is why the fixture never deletes them.
    WindowStage stage { 200, 120 };
    Target* target = new Target;
    BSlider* slider = new BSlider(BRect(0, 0, 199, 10), "slider", "Size", new BMessage(slider_moved), 0, 100);
    BCheckBox* box = new BCheckBox(BRect(0, 60, 199, 70), "box", "Tick", new BMessage(box_ticked));
    BStringView* text = new BStringView(BRect(0, 80, 99, 95), "text", "Words");
    BButton* button = new BButton(BRect(120, 90, 199, 119), "button", "Done", new BMessage(button_pushed));

    Controls()
    {
        stage.window.AddChild(target);
        // The order here is the order in which Tab visits the controls. The casts give the list a
        // single element type.
        for (BView* v : { static_cast<BView*>(slider), static_cast<BView*>(box), static_cast<BView*>(text),
                 static_cast<BView*>(button) })
            stage.window.AddChild(v);
        slider->SetTarget(target);
        box->SetTarget(target);
        button->SetTarget(target);
        stage.pass();
    }

    BPoint thumb_centre() const
    {
        // The frame is in the slider's coordinates, while the pointer events are posted in the
        // window's. One conversion is enough because the slider sits directly in the window. It is
        // read anew on each call, so it follows the thumb.
        const BRect t = slider->ConvertToParent(slider->ThumbFrame());
        return BPoint((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    }
    BPoint bar_point(float fraction) const
    {
        const BRect bar = slider->ConvertToParent(slider->BarFrame());
        return BPoint(bar.left + fraction * bar.Width(), (bar.top + bar.bottom) / 2);
    }
};

} // namespace

TEST_F(Controls, TabVisitsTheNavigableControlsInOrderAndBack)
{
    EXPECT_EQ(stage.window.CurrentFocus(), nullptr);
    // The text is left out because it takes no focus, and the slider comes twice to check that Tab
    // wraps round after the button.
    const std::vector<BView*> forward = { slider, box, button, slider };
    for (BView* expected : forward) {
        stage.key(tab);
        EXPECT_EQ(stage.window.CurrentFocus(), expected) << expected->Name();
        EXPECT_TRUE(expected->IsFocus());
    }
    stage.key(tab, B_SHIFT_KEY);
    EXPECT_EQ(stage.window.CurrentFocus(), button);

    // A disabled control is passed over.
    box->SetEnabled(false);
    // From the button the first Tab wraps to the slider, and the second must skip the box and land
    // on the button again.
    stage.key(tab);
    stage.key(tab);
    EXPECT_EQ(stage.window.CurrentFocus(), button);
}

TEST_F(Controls, ArrowKeysStepTheFocusedSliderAndInvoke)
{
    slider->SetPosition(0.5f);
    stage.key(right_arrow); // no focus: nothing moves
    EXPECT_EQ(slider->Position(), 0.5f);
    stage.key(tab);
    stage.key(right_arrow);
    EXPECT_EQ(slider->Position(), 0.51f);
    EXPECT_EQ(slider->Value(), 51);
    stage.key(left_arrow);
    stage.key(left_arrow);
    // Each step adds a hundredth of the range to the position as it is.
    const float once = static_cast<float>(double(0.51f) - 0.01);
    EXPECT_EQ(slider->Position(), static_cast<float>(double(once) - 0.01));
    // One step right and two left. Neither the key pressed without focus nor SetPosition() sends a
    // message.
    EXPECT_EQ(target->count(slider_moved), 3);

    // At the end nothing changes, and nothing is sent.
    slider->SetPosition(1);
    stage.key(right_arrow);
    EXPECT_EQ(slider->Position(), 1.0f);
    EXPECT_EQ(target->count(slider_moved), 3);
}

TEST_F(Controls, SpaceTogglesTheFocusedCheckBox)
{
    stage.key(tab);
    stage.key(tab);
    ASSERT_TRUE(box->IsFocus());
    stage.key(space);
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    stage.key(space);
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(target->count(box_ticked), 2);
    // Moves on to the button, skipping the text; one press and release of the space bar counts as
    // one push.
    stage.key(tab);
    stage.key(space);
    EXPECT_EQ(target->count(button_pushed), 1);
}

TEST_F(Controls, DraggingTheThumbFollowsThePointerAndInvokesOnRelease)
{
    slider->SetModificationMessage(new BMessage(slider_dragged));
    stage.press(thumb_centre());
    stage.move(bar_point(0.25f));
    stage.move(bar_point(0.75f));
    // The press and both moves are still queued here and are handled one after the other in this
    // single pass.
    stage.pass();
    EXPECT_NEAR(slider->Position(), 0.75f, 1e-6);
    // One message for each move; pressing on the thumb's centre does not move it and so adds none.
    // The slider's main message waits for the release.
    EXPECT_EQ(target->count(slider_dragged), 2);
    EXPECT_EQ(target->count(slider_moved), 0);

    // Past the end of the bar, and released outside the slider.
    stage.move(BPoint(500, 100));
    stage.release(BPoint(500, 100));
    stage.pass();
    EXPECT_EQ(slider->Position(), 1.0f);
    EXPECT_EQ(slider->Value(), 100);
    EXPECT_EQ(target->count(slider_moved), 1);
    EXPECT_TRUE(slider->IsFocus());

    // Afterwards the pointer moves nothing.
    stage.move(bar_point(0));
    stage.pass();
    EXPECT_EQ(slider->Position(), 1.0f);
}

TEST_F(Controls, PressingTheBarBringsTheThumbThere)
{
    stage.click(bar_point(0.5f));
    EXPECT_NEAR(slider->Position(), 0.5f, 1e-6);
    EXPECT_EQ(target->count(slider_moved), 1);
    // A click that does not move the thumb sends nothing.
    stage.click(thumb_centre());
    EXPECT_EQ(target->count(slider_moved), 1);
}

TEST_F(Controls, ACheckBoxTogglesOnAClickThatEndsInside)
{
    // The box starts at (0, 60), so its point (5, 5) is (5, 65) in the window. The point (10, 110)
    // used below lies under the box, and letting go there must cancel the click.
    const BPoint inside = box->ConvertToParent(BPoint(5, 5));
    stage.click(inside);
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    stage.press(inside);
    stage.move(BPoint(10, 110));
    stage.release(BPoint(10, 110));
    stage.pass();
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_EQ(target->count(box_ticked), 1);
}

// The panel's thread model: Invoke posts to the window, and the message is
// handled in the host's next pass, on the host's thread.
TEST_F(Controls, MessagesArriveThroughTheWindowInThePass)
{
    EXPECT_EQ(slider->Looper(), &stage.window);
    slider->SetPosition(0.3f);
    // B_OK means that the message was posted; the target has still received nothing until the pass
    // below.
    EXPECT_EQ(slider->Invoke(), B_OK);
    EXPECT_TRUE(target->received.empty());
    stage.pass();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->threads[0], std::this_thread::get_id());

    // Out of the window, a control's target hears of it at once.
    stage.window.RemoveChild(box);
    box->SetTarget(nullptr);
    EXPECT_EQ(box->Looper(), nullptr);
    // Once removed, the box is no longer the window's to delete.
    delete box;
}

TEST(BWindow, ClosingDetachesAndDeletesEveryView)
{
    struct Probe : BView {
        Probe(std::string* log) : BView(BRect(0, 0, 9, 9), "probe", B_FOLLOW_NONE, 0), log(log) {}
        ~Probe() override { *log += "deleted "; }
        void AttachedToWindow() override { *log += "attached "; }
        void DetachedFromWindow() override { *log += "detached "; }
        std::string* log;
    };
    // Declared outside the block because the probe still writes to it while the window is being
    // destroyed.
    std::string log;
    {
        BWindow window(BRect(0, 0, 49, 49), "w", B_TITLED_WINDOW, 0);
        auto* probe = new Probe(&log);
        window.AddChild(probe);
        EXPECT_EQ(probe->Window(), &window);
        EXPECT_EQ(probe->Looper(), &window);
        probe->MakeFocus();
        EXPECT_EQ(window.CurrentFocus(), probe);
    }
    // Detaching must come before deletion: once ~BView() is running, a virtual call would no
    // longer reach the override in Probe. The window was never shown, so adding the view is enough
    // to attach it.
    EXPECT_EQ(log, "attached detached deleted ");
}
