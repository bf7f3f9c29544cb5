/*
 * Tests how controls keep their values, deliver their messages and measure text. Recorder stands
 * in as a target and notes what arrived, with which value and on which thread, so a test can tell
 * direct delivery from delivery through a looper. SparksOnly takes one message and hands on the
 * rest, which shows the handler chain at work. Across threads, a promise tells the test when the
 * Recorder's fields may be read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <thread>

#include <CheckBox.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Slider.h>
#include <View.h>

namespace {

constexpr uint32 sparks_changed = 0x63767330;   // 'cvs0'
constexpr uint32 blending_changed = 0x63766231; // 'cvb1'
// Only a broken delivery ever waits this long.
constexpr auto delivery_limit = std::chrono::seconds(10);

// Remembers what it was sent and on which thread.
class Recorder : public BHandler {
public:
    void MessageReceived(BMessage* message) override
    {
        what = message->what;
        count++;
        thread = std::this_thread::get_id();
        int32 value;
        has_value = message->FindInt32("be:value", &value) == B_OK;
        int32 values = 0;
        type_code type;
        // Counts the values under the name, so an invoke that piled a second value onto an earlier
        // one would show as 2.
        message->GetInfo("be:value", &type, &values);
        value_count = values;
        if (has_value)
            last_value = value;
        on_looper_thread = Looper() != nullptr && Looper()->IsLooperThread();
        // Must stay last: the waiting test reads the fields above as soon as the promise is set. A
        // promise can be set only once, so a Recorder that has one can take a single message.
        if (delivered != nullptr)
            delivered->set_value();
    }

    uint32 what = 0;
    int count = 0;
    std::thread::id thread;
    bool has_value = false;
    int32 value_count = 0;
    // Neither B_CONTROL_OFF nor B_CONTROL_ON, so a message without a value cannot pass for either.
    int32 last_value = -1;
    bool on_looper_thread = false;
    // Not owned. Left null when delivery is direct, as there is then nothing to wait for.
    std::promise<void>* delivered = nullptr;
};

// Handles only sparks_changed; passes everything else on.
class SparksOnly : public BHandler {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what == sparks_changed)
            handled++;
        else
            BHandler::MessageReceived(message);
    }
    int handled = 0;
};

BSlider make_slider(int32 min, int32 max)
{
    return BSlider(BRect(0, 0, 199, 40), "const:slider1", "Number of Particles", new BMessage(sparks_changed), min,
        max);
}

} // namespace

TEST(BSlider, KeepsExactlyThePositionItIsGiven)
{
    BSlider slider(BRect(0, 0, 199, 40), "s", "label", new BMessage(sparks_changed), 0, 100);
    // Exact equality is meant: the position has to be stored as given, not worked out from the
    // whole-numbered value. From 0.123456789 on a range of 0 to 100 the value could give back only
    // hundredths.
    for (const float p : { 0.0f, 0.1f, 1 / 3.0f, 0.123456789f, 0.25f, 0.999f, 1.0f }) {
        slider.SetPosition(p);
        EXPECT_EQ(slider.Position(), p);
    }
    slider.SetPosition(0.25f);
    EXPECT_EQ(slider.Value(), 25);
    // Positions beyond either end are pulled back to 0 or 1, and the value follows to its limit.
    slider.SetPosition(1.5f);
    EXPECT_EQ(slider.Position(), 1.0f);
    EXPECT_EQ(slider.Value(), 100);
    slider.SetPosition(-0.5f);
    EXPECT_EQ(slider.Position(), 0.0f);
    EXPECT_EQ(slider.Value(), 0);
}

TEST(BSlider, ValueSetsThePositionWithinTheLimits)
{
    BSlider slider(BRect(0, 0, 199, 40), "s", "label", nullptr, 2, 512);
    EXPECT_EQ(slider.Value(), 2);
    // (257 - 2) / (512 - 2) is 255 / 510, exactly one half.
    slider.SetValue(257);
    EXPECT_EQ(slider.Position(), 0.5f);
    // Values past a limit are held at it, and the position with them.
    slider.SetValue(1000);
    EXPECT_EQ(slider.Value(), 512);
    EXPECT_EQ(slider.Position(), 1.0f);
    slider.SetValue(-3);
    EXPECT_EQ(slider.Value(), 2);
    EXPECT_EQ(slider.Position(), 0.0f);
}

TEST(BCheckBox, HoldsItsValue)
{
    BCheckBox box(BRect(0, 0, 99, 19), "const:checkbox1", "Blending", new BMessage(blending_changed));
    EXPECT_EQ(box.Value(), B_CONTROL_OFF);
    box.SetValue(B_CONTROL_ON);
    EXPECT_EQ(box.Value(), B_CONTROL_ON);
    box.SetValue(B_CONTROL_OFF);
    EXPECT_EQ(box.Value(), B_CONTROL_OFF);
}

// Without a looper the target hears of it at once, on the invoking thread.
TEST(BControl, InvokeDeliversItsMessageDirectly)
{
    Recorder target;
    BCheckBox box(BRect(0, 0, 99, 19), "const:checkbox1", "Blending", new BMessage(blending_changed));
    box.SetTarget(&target);
    box.SetValue(B_CONTROL_ON);
    EXPECT_EQ(box.Invoke(), B_OK);
    EXPECT_EQ(target.count, 1);
    EXPECT_EQ(target.what, blending_changed);
    EXPECT_EQ(target.thread, std::this_thread::get_id());
    EXPECT_EQ(target.last_value, B_CONTROL_ON);

    // Each delivery is a fresh copy of the control's own message.
    box.Invoke();
    EXPECT_EQ(target.count, 2);
    EXPECT_EQ(target.value_count, 1);
    EXPECT_EQ(box.Message()->what, blending_changed);
    // The value went into the copy that was sent; the control's own message stays empty, which is
    // why the second delivery holds one value and not two.
    EXPECT_TRUE(box.Message()->IsEmpty());

    BCheckBox untargeted(BRect(0, 0, 9, 9), "c", "c", new BMessage(blending_changed));
    // With no target set, Invoke reports an error.
    EXPECT_NE(untargeted.Invoke(), B_OK);
}

TEST(BControl, InvokeGoesThroughTheTargetsLooper)
{
    BLooper looper("panel window");
    Recorder target;
    std::promise<void> delivered;
    target.delivered = &delivered;
    // Joining the looper is what sends the message through its thread; the target of the test
    // before has none and is called directly.
    looper.AddHandler(&target);
    looper.Run();

    BSlider slider = make_slider(2, 512);
    slider.SetTarget(&target);
    slider.SetPosition(0.5f);
    EXPECT_EQ(slider.Invoke(), B_OK);
    // Holds the test until the looper's thread has filled in the Recorder; the fields must not be
    // read before.
    ASSERT_EQ(delivered.get_future().wait_for(delivery_limit), std::future_status::ready);
    looper.Quit();

    EXPECT_EQ(target.what, sparks_changed);
    EXPECT_NE(target.thread, std::this_thread::get_id());
    EXPECT_TRUE(target.on_looper_thread);
    // Halfway from 2 to 512 is 257.
    EXPECT_EQ(target.last_value, slider.Value());
    // Locals go in reverse order, target before looper, so the looper has to let go of it first.
    looper.RemoveHandler(&target);
}

TEST(BHandler, PassesWhatItDoesNotHandleToTheNextHandler)
{
    Recorder next;
    SparksOnly first;
    first.SetNextHandler(&next);
    BMessage sparks(sparks_changed);
    BMessage blending(blending_changed);
    // Called directly, with no looper, so only the chain decides who sees the message. The first
    // handler keeps sparks_changed and the next one gets blending_changed alone.
    first.MessageReceived(&sparks);
    first.MessageReceived(&blending);
    EXPECT_EQ(first.handled, 1);
    EXPECT_EQ(next.count, 1);
    EXPECT_EQ(next.what, blending_changed);

    // A view that does not handle a message passes it on the same way.
    BView view(BRect(0, 0, 9, 9), "configs", B_FOLLOW_NONE, 0);
    view.SetNextHandler(&next);
    view.MessageReceived(&sparks);
    EXPECT_EQ(next.count, 2);
    EXPECT_EQ(next.what, sparks_changed);

    BHandler last;
    last.MessageReceived(&sparks); // the end of the chain drops it
}

TEST(InterfaceKit, PanelColourIsOpaqueAndUnlikeItsText)
{
    const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    EXPECT_EQ(panel.alpha, 255);
    EXPECT_NE(panel, ui_color(B_PANEL_TEXT_COLOR));
}

// Views and controls measure text with the one plain font.
TEST(InterfaceKit, FontMetricsComeFromThePlainFont)
{
    font_height plain;
    be_plain_font->GetHeight(&plain);
    EXPECT_GT(plain.ascent, 0);

    BView view(BRect(0, 0, 99, 99), "v", B_FOLLOW_NONE, 0);
    BSlider slider = make_slider(2, 512);
    // The casts give the list one element type, which a mixed pair of pointers would not have.
    for (const BView* v : { static_cast<const BView*>(&view), static_cast<const BView*>(&slider) }) {
        font_height fh;
        v->GetFontHeight(&fh);
        EXPECT_EQ(fh.ascent, plain.ascent);
        EXPECT_EQ(fh.descent, plain.descent);
        EXPECT_EQ(fh.leading, plain.leading);
        EXPECT_EQ(v->StringWidth("Gravity"), be_plain_font->StringWidth("Gravity"));
    }

    BFont big(*be_plain_font);
    big.SetSize(2 * be_plain_font->Size());
    view.SetFont(&big);
    font_height fh;
    view.GetFontHeight(&fh);
    // Twice the size gives twice the ascent, and the view now follows its own font instead of the
    // plain one.
    EXPECT_EQ(fh.ascent, 2 * plain.ascent);
}
