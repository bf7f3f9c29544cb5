/*
 * Judges one SDL event at a time: a close request ends the run in either mode, other input only as
 * the mode and earlier events allow.
 */
#include "displays/quit_input.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// More than a jolt of the desk.
constexpr int pointer_slack = 5;

} // namespace

bool QuitInput::moved_away(int x, int y)
{
    if (!fPointerStart) {
        fPointerStart = Point { x, y };
        return false;
    }
    // Measured on each axis from the first position, not the last, so slow drift adds up: from x =
    // 100, 105 stays and 106 ends the run.
    return std::abs(x - fPointerStart->x) > pointer_slack || std::abs(y - fPointerStart->y) > pointer_slack;
}

bool QuitInput::ends_run(const SDL_Event& e)
{
    const bool screen_saver = fMode == Mode::screen_saver;
    switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
        // A key in fHeld counts again only after its release has erased it.
        if (e.key.repeat != 0 || fHeld.count(e.key.keysym.scancode) > 0)
            return false;
        return screen_saver || e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_q;
    case SDL_KEYUP: fHeld.erase(e.key.keysym.scancode); return false;
    case SDL_MOUSEBUTTONDOWN: return screen_saver;
    case SDL_MOUSEMOTION: return screen_saver && moved_away(e.motion.x, e.motion.y);
    default: return false;
    }
}
