#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "display/quit_input.h"
#include "sdl/sdl_input_event.h"

namespace {

SDL_Event key(SDL_Keycode code, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0)
{
    SDL_Event e {};
    e.type = type;
    e.key.keysym.sym = code;
    // As a US keyboard has them; SDL's own table needs its video started.
    e.key.keysym.scancode = code == SDLK_RETURN ? SDL_SCANCODE_RETURN
        : code == SDLK_SPACE                    ? SDL_SCANCODE_SPACE
        : code == SDLK_ESCAPE                   ? SDL_SCANCODE_ESCAPE
                                                : SDL_SCANCODE_Q;
    e.key.repeat = repeat;
    return e;
}

SDL_Event motion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event of_type(Uint32 type)
{
    SDL_Event e {};
    e.type = type;
    return e;
}

SDL_Event window_event(Uint8 event)
{
    SDL_Event e = of_type(SDL_WINDOWEVENT);
    e.window.event = event;
    return e;
}

// As SDL's window hands its events on: those that are no input end nothing.
bool ends_run(QuitInput& quit, const SDL_Event& e)
{
    const std::optional<InputEvent> in = input_event(e);
    return in && quit.ends_run(*in);
}

struct QuitCase {
    const char* name;
    std::vector<SDL_Event> events;
    bool ends_window; // the event that ends a run in a window, if any
    bool ends_screen_saver;
};

// Whether the last of the events ends the run.
bool ends(QuitInput::Mode mode, const std::vector<SDL_Event>& events)
{
    QuitInput quit(mode);
    bool ended = false;
    for (const SDL_Event& e : events)
        ended = ends_run(quit, e);
    return ended;
}

} // namespace

TEST(QuitInput, AWindowEndsOnCloseEscOrQAndFullScreenOnAnyInput)
{
    const QuitCase cases[] = {
        { "quit", { of_type(SDL_QUIT) }, true, true },
        { "close", { window_event(SDL_WINDOWEVENT_CLOSE) }, true, true },
        { "exposed", { window_event(SDL_WINDOWEVENT_EXPOSED) }, false, false },
        { "Esc", { key(SDLK_ESCAPE) }, true, true },
        { "q", { key(SDLK_q) }, true, true },
        { "space", { key(SDLK_SPACE) }, false, true },
        { "click", { of_type(SDL_MOUSEBUTTONDOWN) }, false, true },
        { "first motion", { motion(100, 100) }, false, false },
        { "a jolt", { motion(100, 100), motion(105, 95), motion(96, 104) }, false, false },
        { "a move", { motion(100, 100), motion(103, 100), motion(106, 100) }, false, true },
        { "a move up", { motion(100, 100), motion(100, 94) }, false, true },
    };
    for (const QuitCase& c : cases) {
        EXPECT_EQ(ends(QuitInput::Mode::window, c.events), c.ends_window) << c.name << " in a window";
        EXPECT_EQ(ends(QuitInput::Mode::screen_saver, c.events), c.ends_screen_saver) << c.name << " full screen";
    }
}

// A key already down as the window gains the keyboard, and its repeats, end
// nothing; once released, its next press does.
TEST(QuitInput, AKeyHeldAsTheWindowOpensEndsNothingUntilPressedAgain)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool ends;
    };
    const Case cases[] = {
        { "the held key", { key(SDLK_RETURN) }, false },
        { "its repeat", { key(SDLK_RETURN), key(SDLK_RETURN, SDL_KEYDOWN, 1) }, false },
        { "its release", { key(SDLK_RETURN), key(SDLK_RETURN, SDL_KEYUP) }, false },
        { "pressed again", { key(SDLK_RETURN), key(SDLK_RETURN, SDL_KEYUP), key(SDLK_RETURN) }, true },
        { "another key", { key(SDLK_SPACE) }, true },
    };
    for (const Case& c : cases) {
        QuitInput quit(QuitInput::Mode::screen_saver);
        quit.keys_held({ SDL_SCANCODE_RETURN });
        bool ended = false;
        for (const SDL_Event& e : c.events)
            ended = ends_run(quit, e);
        EXPECT_EQ(ended, c.ends) << c.name;
    }
}

// Where the window is placed anew, or the pointer comes over it, the pointer
// may show elsewhere in the window without moving: the next position seen is
// where it rests, and only a move from there ends a full-screen run.
TEST(QuitInput, APlacedWindowTakesThePointerWhereItRests)
{
    InputEvent entered;
    entered.kind = InputEvent::Kind::motion;
    entered.x = 150;
    entered.y = 150;
    entered.entered = true;
    InputEvent at = entered;
    at.entered = false;
    const auto moved_to = [&at](int x, int y) {
        InputEvent e = at;
        e.x = x;
        e.y = y;
        return e;
    };
    QuitInput quit(QuitInput::Mode::screen_saver);
    EXPECT_FALSE(quit.ends_run(moved_to(100, 100)));
    EXPECT_FALSE(quit.ends_run(entered)) << "the pointer came over the window";
    EXPECT_FALSE(quit.ends_run(moved_to(152, 152))) << "a jolt from where it came";
    quit.window_placed();
    EXPECT_FALSE(quit.ends_run(moved_to(40, 30))) << "its first place after the window was placed";
    EXPECT_FALSE(quit.ends_run(moved_to(43, 33))) << "a jolt from there";
    EXPECT_TRUE(quit.ends_run(moved_to(60, 30))) << "a move";
}
