/*
 * Sorts input events into those that end the run and those that do not, by the mode, the keys
 * still held and how far the pointer has strayed from its resting place.
 */
#include "display/quit_input.h"

#include <InterfaceDefs.h>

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
    // Each axis counts alone: from (100, 100), (105, 105) is still rest and (106, 100) a move.
    return std::abs(x - fPointerStart->x) > pointer_slack || std::abs(y - fPointerStart->y) > pointer_slack;
}

bool QuitInput::ends_run(const InputEvent& e)
{
    const bool screen_saver = fMode == Mode::screen_saver;
    switch (e.kind) {
    case InputEvent::Kind::close: return true;
    case InputEvent::Kind::key_down:
        if (e.repeat || fHeld.count(e.scancode) > 0)
            return false;
        return screen_saver || e.key == B_ESCAPE || e.key == 'q';
    case InputEvent::Kind::key_up: fHeld.erase(e.scancode); return false;
    case InputEvent::Kind::button_down: return screen_saver;
    case InputEvent::Kind::button_up: return false;
    case InputEvent::Kind::motion:
        // With the start forgotten, moved_away() takes this very position as the new one, so
        // entering ends nothing.
        if (e.entered)
            window_placed();
        return screen_saver && moved_away(e.x, e.y);
    }
    return false;
}
