#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <AppDefs.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Slider.h>

#include "addon/addon_loader.h"
#include "common/fake_clock.h"
#include "configure/config_session.h"
#include "host_fixture.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"
#include "sdl/config_sdl_window.h"
#include "sdl/sdl_input.h"

namespace {

constexpr auto poll_interval = std::chrono::milliseconds(20);
constexpr int polls = 500;

// Whether `pid` has put its own handler on SIGTERM, as its status in /proc
// tells: from then on a stop signal is the program's to handle.
bool catches_sigterm(pid_t pid)
{
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nSigCgt:");
    if (at == std::string::npos)
        return false;
    const unsigned long long caught = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return (caught >> (SIGTERM - 1) & 1) != 0;
}

// Whether `pid` has mapped a file of this name. The program loads its add-on
// only once it has taken the stop signals; this holds where the signal mask
// cannot tell, under an emulator whose own handlers are in place from the
// start.
bool has_mapped(pid_t pid, const std::string& name)
{
    std::istringstream maps(read_file("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0
            && line[line.size() - name.size() - 1] == '/')
            return true;
    }
    return false;
}

BPoint in_window(const BView* view, BPoint p)
{
    for (const BView* v = view; v->Parent() != nullptr; v = v->Parent())
        p = v->ConvertToParent(p);
    return p;
}

void push_click(BPoint at)
{
    for (const Uint32 type : { SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP }) {
        SDL_Event e {};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int(at.x);
        e.button.y = int(at.y);
        SDL_PushEvent(&e);
    }
}

void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    for (const Uint32 type : { SDL_KEYDOWN, SDL_KEYUP }) {
        SDL_Event e {};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// SDL's offscreen driver: a real SDL window with no display at all.
class ConfigureInSdl : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_VIDEODRIVER");
        HostTest::TearDown();
    }
};

// The SDL window in the live run, with a step of the test's before each
// frame's events.
class Scripted : public LiveOutput {
public:
    Scripted(ConfigSdlWindow& window, std::vector<std::function<void()>> steps)
        : fWindow(window), fSteps(std::move(steps))
    {
    }
    emulation::Display& display() override { return fWindow.display(); }
    bool handle_events(SaverRunner& runner) override
    {
        if (fNext < fSteps.size())
            fSteps[fNext++]();
        return fWindow.handle_events(runner);
    }
    void present() override { fWindow.present(); }

private:
    ConfigSdlWindow& fWindow;
    std::vector<std::function<void()>> fSteps;
    size_t fNext = 0;
};

} // namespace

// SDL's events become the kits' input in the live run: a click, Shift+Tab
// and an arrow key change the panel, and the close button ends the run.
TEST_F(ConfigureInSdl, PushedEventsDriveThePanelAndCloseTheWindow)
{
    const AddOn addon(MOTESWARM_ADDON_PATH);
    const std::filesystem::path file = path("Moteswarm.settings");
    ConfigSession session(addon, file);
    ConfigSdlWindow window(session.window());
    session.show(window.display());
    SaverRunner runner(window.display(), *session.window().preview(), *session.window().panel_host());
    BCheckBox* box = nullptr;
    BSlider* gravity = nullptr;
    float before = 0;
    Scripted scripted(window,
        { [&] {
             box = dynamic_cast<BCheckBox*>(session.window().FindView("const:checkbox1"));
             gravity = dynamic_cast<BSlider*>(session.window().FindView("const:slider3"));
         },
            [&] {
                ASSERT_TRUE(box && gravity);
                const BRect square = box->BoxFrame();
                push_click(in_window(box, BPoint((square.left + square.right) / 2, (square.top + square.bottom) / 2)));
            },
            [&] {
                ASSERT_TRUE(box && gravity);
                EXPECT_EQ(box->Value(), B_CONTROL_ON);
                EXPECT_TRUE(box->IsFocus());
                before = gravity->Position();
                push_key(SDLK_TAB, KMOD_LSHIFT);
                push_key(SDLK_LEFT);
            },
            [&] {
                ASSERT_TRUE(box && gravity);
                EXPECT_TRUE(gravity->IsFocus());
                EXPECT_EQ(gravity->Position(), static_cast<float>(double(before) - 1.0 / 199));
                SDL_Event close {};
                close.type = SDL_WINDOWEVENT;
                close.window.event = SDL_WINDOWEVENT_CLOSE;
                SDL_PushEvent(&close);
            } });
    FakeClock clock;
    TickPacer pacer(clock);
    // Bounded, so that a close that goes unheard fails rather than hangs.
    EXPECT_EQ(run_live(runner, session.saver(), scripted, pacer,
                  LivePlan { 10, std::nullopt, FrameBufferAccess::view_only }, [] { return false; }),
        3);
    ASSERT_TRUE(session.close_requested());
    session.close();
    const StoredSettings stored = stored_moteswarm_settings(file);
    bool blending = false;
    EXPECT_EQ(stored.message.FindBool("blending", &blending), B_OK);
    EXPECT_TRUE(blending);
}

// The real program: a stop signal closes the window as its close button
// does, and the settings are stored.
TEST_F(ConfigureInSdl, TheProgramStoresOnAStopSignal)
{
    const std::string file = path("chosen.settings").string();
    const Started started = launch(
        Launch { MOTESWARM_PROGRAM, { "configure", "--settings", file }, {}, true, path(""), {} });
    ASSERT_GT(started.pid, 0) << "cannot start the program";
    const pid_t pid = started.pid;
    bool ready = false;
    for (int i = 0; i < polls && !ready; i++) {
        ready = catches_sigterm(pid) && has_mapped(pid, std::filesystem::path(MOTESWARM_ADDON_PATH).filename());
        if (!ready)
            std::this_thread::sleep_for(poll_interval);
    }
    EXPECT_TRUE(ready) << "the program never took SIGTERM";
    kill(pid, SIGTERM);
    const Outcome o = wait_program(started);
    ASSERT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "moteswarm: stored the settings in " + file + "\n");
    const StoredSettings stored = stored_moteswarm_settings(file);
    EXPECT_TRUE(stored.found);
    EXPECT_FALSE(stored.problem);
}

// With the settings' lock held by a stopped process, the window still
// closes on a stop signal: a second signal ends the wait to store with the
// shell's status for it, and without one the store gives up; either way the
// program says that nothing was stored and the file is as it was.
TEST_F(ConfigureInSdl, AStuckLockNeverHoldsTheProgram)
{
    struct Case {
        int second_signal; // 0: none
        int status;
    };
    const std::filesystem::path file = path("chosen.toml");
    write_file(file, "[Moteswarm]\nnum_sparks = 30\n");
    const StoppedLockHolder holder(file);
    for (const Case c : { Case { SIGTERM, 143 }, Case { SIGINT, 130 }, Case { 0, 1 } }) {
        SCOPED_TRACE(c.second_signal);
        const Started started = start({ "configure", "--settings", file.string() });
        ASSERT_GT(started.pid, 0);
        const std::filesystem::path err = started.scratch / "stderr";
        bool ready = false;
        for (int i = 0; i < polls && !ready; i++) {
            ready = catches_sigterm(started.pid)
                && has_mapped(started.pid, std::filesystem::path(MOTESWARM_ADDON_PATH).filename());
            if (!ready)
                std::this_thread::sleep_for(poll_interval);
        }
        EXPECT_TRUE(ready) << "the program never took SIGTERM";
        kill(started.pid, SIGTERM);
        bool waiting = false;
        for (int i = 0; i < polls && !waiting; i++) {
            waiting = read_file(err).find("waiting for process " + std::to_string(holder.pid())) != std::string::npos;
            if (!waiting)
                std::this_thread::sleep_for(poll_interval);
        }
        EXPECT_TRUE(waiting) << read_file(err);
        if (c.second_signal != 0)
            kill(started.pid, c.second_signal);
        const Outcome o = wait_program(started);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find("the settings chosen were not stored"), std::string::npos) << o.err;
        EXPECT_EQ(read_file(file), "[Moteswarm]\nnum_sparks = 30\n");
    }
}

TEST(SdlInput, KeysBecomeTheBytesTheControlsRead)
{
    struct Case {
        SDL_Keycode key;
        const char* bytes; // null: no message
    };
    const char tab[] = { B_TAB, 0 }, enter[] = { B_ENTER, 0 }, escape[] = { B_ESCAPE, 0 };
    const char left[] = { B_LEFT_ARROW, 0 }, right[] = { B_RIGHT_ARROW, 0 }, up[] = { B_UP_ARROW, 0 };
    const char down[] = { B_DOWN_ARROW, 0 }, home[] = { B_HOME, 0 }, end[] = { B_END, 0 };
    const Case cases[] = { { SDLK_TAB, tab }, { SDLK_SPACE, " " }, { SDLK_RETURN, enter }, { SDLK_KP_ENTER, enter },
        { SDLK_ESCAPE, escape }, { SDLK_LEFT, left }, { SDLK_RIGHT, right }, { SDLK_UP, up }, { SDLK_DOWN, down },
        { SDLK_HOME, home }, { SDLK_END, end }, { SDLK_q, "q" }, { SDLK_F1, nullptr }, { SDLK_LSHIFT, nullptr } };
    for (const Case& c : cases) {
        SDL_Event e {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = KMOD_LSHIFT;
        const std::optional<BMessage> m = kits_input(e);
        ASSERT_EQ(m.has_value(), c.bytes != nullptr) << c.key;
        if (!m)
            continue;
        const char* bytes = nullptr;
        int32 modifiers = 0;
        EXPECT_EQ(m->what, B_KEY_DOWN);
        ASSERT_EQ(m->FindString("bytes", &bytes), B_OK);
        EXPECT_STREQ(bytes, c.bytes) << c.key;
        EXPECT_EQ(m->FindInt32("modifiers", &modifiers), B_OK);
        EXPECT_EQ(modifiers, int32(B_SHIFT_KEY)) << c.key;
    }
}

TEST(SdlInput, OnlyThePrimaryButtonPresses)
{
    SDL_Event e {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(kits_input(e).has_value());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 12;
    e.button.y = 34;
    const std::optional<BMessage> m = kits_input(e);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->what, B_MOUSE_DOWN);
    BPoint where;
    ASSERT_EQ(m->FindPoint("where", &where), B_OK);
    EXPECT_EQ(where, BPoint(12, 34));
}
