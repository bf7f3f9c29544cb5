/*
 * Tests the settings window through SDL in two ways. One test holds the session and window in its
 * own process, queues SDL events and runs one step at a time to see their effect on the controls;
 * the other spawns the built program and stops it with a signal. Both end by loading the settings
 * file, which is read only after the session has closed or the child has been reaped.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <CheckBox.h>
#include <Slider.h>

#include "addon/addon_loader.h"
#include "configure/config_sdl_window.h"
#include "configure/config_session.h"
#include "host_fixture.h"

extern char** environ;

namespace {

// Long enough for the program to be in its loop when it is told to stop.
constexpr auto settle = std::chrono::seconds(1);

// Climbs the parent chain, converting at each level, and stops at the view with no parent, so the
// result is in that topmost view's coordinates.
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
        // SDL's mouse positions are integers, so a fraction is dropped: 7.5 becomes 7.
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
        // SDL reads this when its video starts, so it has to be set before a window is made; a
        // spawned program inherits it through `environ`.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_VIDEODRIVER");
        HostTest::TearDown();
    }
};

} // namespace

// SDL's events become the kits' input: a click, Shift+Tab and an arrow key
// change the panel, and the close button closes the window.
TEST_F(ConfigureInSdl, PushedEventsDriveThePanelAndCloseTheWindow)
{
    const AddOn addon(MOTESWARM_ADDON_PATH);
    const std::filesystem::path file = path("Moteswarm.settings");
    ConfigSession session(addon, file);
    ConfigSdlWindow window(session.window());
    session.show(window.display());
    // One turn of the loop by hand: queued events are handled first, so the tick and the frame
    // presented already show their effect.
    auto step = [&] {
        window.handle_events();
        session.tick();
        window.present();
    };
    step();

    auto* box = dynamic_cast<BCheckBox*>(session.window().FindView("const:checkbox1"));
    auto* gravity = dynamic_cast<BSlider*>(session.window().FindView("const:slider3"));
    ASSERT_TRUE(box && gravity);
    const BRect square = box->BoxFrame();
    push_click(in_window(box, BPoint((square.left + square.right) / 2, (square.top + square.bottom) / 2)));
    step();
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_TRUE(box->IsFocus());

    const float before = gravity->Position();
    // The click left the focus on the check box, so Shift+Tab steps back to the slider before the
    // arrow key reaches it.
    push_key(SDLK_TAB, KMOD_LSHIFT);
    push_key(SDLK_LEFT);
    step();
    EXPECT_TRUE(gravity->IsFocus());
    // One arrow press moves 1/199 of the range; the sum is made in double and then narrowed, since
    // the comparison is exact.
    EXPECT_EQ(gravity->Position(), static_cast<float>(double(before) - 1.0 / 199));

    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    step();
    ASSERT_TRUE(session.close_requested());
    session.close();
    const StoredSettings stored = load_settings(file);
    bool blending = false;
    EXPECT_EQ(stored.message.FindBool("blending", &blending), B_OK);
    EXPECT_TRUE(blending);
}

// The real program: a stop signal closes the window as its close button
// does, and the settings are stored.
TEST_F(ConfigureInSdl, TheProgramStoresOnAStopSignal)
{
    const std::string file = path("chosen.settings").string();
    std::vector<std::string> args { MOTESWARM_PROGRAM, "configure", "--settings", file };
    std::vector<char*> argv;
    // These pointers reach into the strings of `args`, which must not change until the spawn is
    // done.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = path("stdout").string();
    const std::string err = path("stderr").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A SIGTERM that arrives before the program handles it would kill it, and the WIFEXITED check
    // below would fail.
    std::this_thread::sleep_for(settle);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Compares the whole of stderr, so one extra line of output fails the test too.
    EXPECT_EQ(read_file(err), "moteswarm: stored the settings in " + file + "\n");
    const StoredSettings stored = load_settings(file);
    EXPECT_TRUE(stored.found);
    EXPECT_FALSE(stored.problem);
}
