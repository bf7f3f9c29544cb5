#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <AppDefs.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Slider.h>
#include <StringView.h>

#include "addon/addon_loader.h"
#include "configure/config_session.h"
#include "emulation/window_host.h"
#include "host_fixture.h"
#include "memory_config_window.h"

namespace {

constexpr char right_arrow[] = { B_RIGHT_ARROW, 0 };
constexpr char escape[] = { B_ESCAPE, 0 };
constexpr char tab[] = "\t";

// A settings session driven with the kits' own input messages, one tick at a
// time as the host's live loop does.
class Configure : public HostTest {
protected:
    void open(const std::string& addon_path = MOTESWARM_ADDON_PATH)
    {
        addon = std::make_unique<AddOn>(addon_path);
        session = std::make_unique<ConfigSession>(*addon, settings());
        output = std::make_unique<MemoryConfigWindow>(window());
        session->show(output->display());
        runner = std::make_unique<SaverRunner>(output->display(), *window().preview(), *window().panel_host());
        runner->start(session->saver(), std::nullopt, FrameBufferAccess::view_only);
        running = true;
        frame = 0;
        tick();
    }
    void TearDown() override
    {
        if (running)
            runner->stop();
        runner.reset();
        session.reset();
        HostTest::TearDown();
    }
    std::filesystem::path settings() const { return path("Moteswarm.settings"); }

    ConfigWindow& window() { return session->window(); }
    template <typename T> T* find(const char* name) { return dynamic_cast<T*>(window().FindView(name)); }
    // A point of a view in the window's coordinates.
    static BPoint in_window(const BView* view, BPoint p)
    {
        for (const BView* v = view; v->Parent() != nullptr; v = v->Parent())
            p = v->ConvertToParent(p);
        return p;
    }
    static BPoint centre(const BRect& r) { return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    void post(const BMessage& m) { window().PostMessage(&m); }
    void key(const char* bytes, uint32 modifiers = 0)
    {
        post(emulation::key_message(B_KEY_DOWN, bytes, modifiers));
        post(emulation::key_message(B_KEY_UP, bytes, modifiers));
    }
    // The events, then the preview's frame unless they closed the window.
    void tick()
    {
        if (output->handle_events(*runner))
            runner->draw(frame++);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            tick();
    }
    // As the live run ends: the saver stops, then the session stores.
    std::string close()
    {
        runner->stop();
        running = false;
        return session->close();
    }

    // The preview's pixels: black, or some not.
    bool preview_black()
    {
        const BView* preview = session->window().preview();
        const BPoint origin = in_window(preview, BPoint(0, 0));
        const emulation::FrameBuffer& pixels = output->display().Pixels();
        for (int32 y = 0; y <= int32(preview->Bounds().bottom); y++) {
            for (int32 x = 0; x <= int32(preview->Bounds().right); x++) {
                const rgb_color c = pixels.PixelAt(int32(origin.x) + x, int32(origin.y) + y);
                if (c.red != 0 || c.green != 0 || c.blue != 0)
                    return false;
            }
        }
        return true;
    }
    void expect_preview_running(const char* what)
    {
        ticks(80);
        EXPECT_FALSE(preview_black()) << "before " << what;
    }

    std::unique_ptr<AddOn> addon;
    std::unique_ptr<ConfigSession> session;
    std::unique_ptr<MemoryConfigWindow> output;
    std::unique_ptr<SaverRunner> runner;
    int32 frame = 0;
    bool running = false;
};

int32 stored_int(const BMessage& m, const char* name)
{
    int32 v = -1;
    EXPECT_EQ(m.FindInt32(name, &v), B_OK) << name;
    return v;
}

} // namespace

// The walk through the panel: each change restarts the preview on
// the frame after it, and closing stores what the module's own mapping gives
// for the positions the controls were left at.
TEST_F(Configure, ChangesRestartThePreviewAndClosingStoresThem)
{
    open();
    auto* sparks = find<BSlider>("const:slider1");
    auto* trail = find<BSlider>("const:slider2");
    auto* blending = find<BCheckBox>("const:checkbox1");
    ASSERT_TRUE(sparks && trail && blending);

    expect_preview_running("the drag");
    post(emulation::mouse_message(B_MOUSE_DOWN, in_window(sparks, centre(sparks->ThumbFrame()))));
    post(emulation::mouse_message(B_MOUSE_MOVED, in_window(sparks, BPoint(sparks->Bounds().right / 2, 20))));
    post(emulation::mouse_message(B_MOUSE_MOVED, in_window(sparks, BPoint(sparks->Bounds().right + 50, 20))));
    post(emulation::mouse_message(B_MOUSE_UP, in_window(sparks, BPoint(sparks->Bounds().right + 50, 20))));
    tick();
    EXPECT_EQ(sparks->Position(), 1.0f);
    EXPECT_TRUE(preview_black());

    expect_preview_running("the tick");
    const BPoint box = in_window(blending, centre(blending->BoxFrame()));
    post(emulation::mouse_message(B_MOUSE_DOWN, box));
    post(emulation::mouse_message(B_MOUSE_UP, box));
    tick();
    EXPECT_EQ(blending->Value(), B_CONTROL_ON);
    EXPECT_TRUE(preview_black());

    expect_preview_running("the arrow key");
    key(tab, B_SHIFT_KEY); // from the check box, back over the gravity slider
    key(tab, B_SHIFT_KEY);
    key(right_arrow);
    tick();
    EXPECT_TRUE(trail->IsFocus());
    EXPECT_TRUE(preview_black());
    // The stored 24 shows at 24/128; a step adds 1/125 of the range.
    const float trail_position = static_cast<float>(double(24 * 0.0078125f) + 1.0 / 125);
    EXPECT_EQ(trail->Position(), trail_position);

    key(escape);
    tick();
    ASSERT_TRUE(session->close_requested());
    EXPECT_EQ(close(), "stored the settings in " + settings().string());

    const StoredSettings stored = stored_moteswarm_settings(settings());
    ASSERT_FALSE(stored.problem) << *stored.problem;
    EXPECT_EQ(stored_int(stored.message, "num_sparks"), 512);
    EXPECT_EQ(stored_int(stored.message, "trail_length"), static_cast<int32>(trail_position * 128));
    EXPECT_EQ(stored_int(stored.message, "trail_length"), 25);
    bool blend = false;
    EXPECT_EQ(stored.message.FindBool("blending", &blend), B_OK);
    EXPECT_TRUE(blend);
    float gravity = 0;
    EXPECT_EQ(stored.message.FindFloat("gravity", &gravity), B_NAME_NOT_FOUND) << "left alone: not stored";
}

// A saver that cannot start its preview is named with the call that failed,
// not shown as a black preview, and nothing is stored: the program itself,
// in SDL's offscreen window.
TEST_F(Configure, PreviewThatCannotStartIsReported)
{
    const Outcome o = run({ "configure", "--add-on", PROBE_ADDON_PATH, "--settings", settings().string() },
        { { "PROBE_START_ERROR", "1" }, { "SDL_VIDEODRIVER", "offscreen" } });
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(std::string("add-on ") + PROBE_ADDON_PATH + ": the saver's StartSaver reports B_ERROR"),
        std::string::npos)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(settings())) << "nothing stored";
}

// A change stored while the window is open, as `settings --set` stores one,
// stays: closing stores only what the panel changed.
TEST_F(Configure, ClosingKeepsWhatOthersStoredMeanwhile)
{
    write_file(settings(), "[Moteswarm]\ngravity = -3.0\nnum_sparks = 20\n");
    open();
    auto* blending = find<BCheckBox>("const:checkbox1");
    ASSERT_NE(blending, nullptr);
    BMessage types;
    types.AddFloat("gravity", 0);
    update_settings(settings(), MOTESWARM_ADDON_PATH, types, [](const StoredSettings& now) {
        BMessage changed = now.message;
        changed.RemoveName("gravity");
        changed.AddFloat("gravity", -7);
        return changed;
    });
    const BPoint box = in_window(blending, centre(blending->BoxFrame()));
    post(emulation::mouse_message(B_MOUSE_DOWN, box));
    post(emulation::mouse_message(B_MOUSE_UP, box));
    key(escape);
    tick();
    EXPECT_EQ(close(), "stored the settings in " + settings().string());
    EXPECT_EQ(read_file(settings()), "[Moteswarm]\nblending = true\ngravity = -7.0\nnum_sparks = 20\n");
}

TEST_F(Configure, TheWindowShowsPanelAndPreviewUnderTheModulesName)
{
    open();
    EXPECT_STREQ(window().Title(), "Moteswarm settings");
    const BRect preview = window().preview()->Bounds();
    EXPECT_EQ(preview.Width() + 1, 320);
    EXPECT_EQ(preview.Height() + 1, 240);
    BView* panel = window().FindView("configs");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), window().panel_host());
    // The panel's last control fits inside the panel.
    const BRect last = find<BCheckBox>("const:checkbox1")->Frame();
    EXPECT_LE(last.bottom, panel->Bounds().bottom);
    EXPECT_EQ(output->display().Pixels().PixelAt(1, 1), ui_color(B_PANEL_BACKGROUND_COLOR));
    EXPECT_EQ(window().FindView("warning"), nullptr);
}

TEST_F(Configure, DoneClosesAndTheSaverGoesAfterItsPanel)
{
    const std::string log = path("probe.log").string();
    setenv("PROBE_LOG", log.c_str(), 1);
    open(PROBE_ADDON_PATH);
    auto* done = find<BControl>("done");
    ASSERT_NE(done, nullptr);
    const BPoint at = in_window(done, centre(done->Bounds()));
    post(emulation::mouse_message(B_MOUSE_DOWN, at));
    post(emulation::mouse_message(B_MOUSE_UP, at));
    tick();
    ASSERT_TRUE(session->close_requested());
    close();
    unsetenv("PROBE_LOG");
    const std::string calls = read_file(log);
    EXPECT_NE(calls.find("start config attached 1\nstart preview 1 bounds 0,0,319,239 attached 1\ndraw 0"),
        std::string::npos)
        << calls;
    EXPECT_NE(calls.find("stop config\nstop\npanel deleted\ndelete\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("direct"), std::string::npos) << calls; // a preview goes through the view only
    EXPECT_TRUE(std::filesystem::exists(settings()));
}

// An unreadable file is shown as such and kept byte for byte, until the user
// ticks the box that replaces it.
TEST_F(Configure, AnUnreadableFileIsKeptUntilTheUserChoosesToReplaceIt)
{
    const std::string broken = "num_sparks int32 lots\n";
    write_file(settings(), broken);
    open();
    auto* warning = find<BStringView>("warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(std::string(warning->Text()).find(settings().string()), std::string::npos) << warning->Text();
    EXPECT_NE(std::string(warning->Text()).find("kept"), std::string::npos) << warning->Text();
    // The line is drawn, in its red.
    int32 red = 0;
    const BRect frame = warning->Frame();
    for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
        for (int32 x = int32(frame.left); x <= int32(frame.right); x++) {
            const rgb_color c = output->display().Pixels().PixelAt(x, y);
            red += c.red > c.green + 60;
        }
    }
    EXPECT_GT(red, 50);
    key(escape);
    tick();
    EXPECT_EQ(close(), "kept " + settings().string() + " as it was; the settings chosen were not stored");
    EXPECT_EQ(read_file(settings()), broken);

    open();
    auto* replace = find<BCheckBox>("replace");
    ASSERT_NE(replace, nullptr);
    const BPoint at = in_window(replace, centre(replace->BoxFrame()));
    post(emulation::mouse_message(B_MOUSE_DOWN, at));
    post(emulation::mouse_message(B_MOUSE_UP, at));
    key(escape);
    tick();
    EXPECT_EQ(close(), "stored the settings in " + settings().string());
    const StoredSettings stored = stored_moteswarm_settings(settings());
    EXPECT_FALSE(stored.problem);
    EXPECT_EQ(stored_int(stored.message, "num_sparks"), 16);
}
