#pragma once

#include <optional>
#include <set>

#include "display/input_event.h"

// When a window of the host's ends the run: on closing it, Esc or q; full
// screen, as a screen saver does, also on any key, any click, or the pointer
// moving more than a few pixels from where it was first seen since the
// window was last placed. A window manager that moves the window under a
// pointer at rest changes the pointer's place in the window, not on the
// screen: only a move of the user's counts.
class QuitInput {
public:
    enum class Mode { window, screen_saver };

    explicit QuitInput(Mode mode) : fMode(mode) {}

    bool ends_run(const InputEvent& event);
    // The keys down as the window gains the keyboard (the Enter that started
    // the program, say), by scancode: they end nothing until released and
    // pressed again, and neither does a key's repeat.
    void keys_held(const std::set<int>& scancodes) { fHeld = scancodes; }
    // The window was moved, resized or shown anew, or the pointer came over
    // it: the next position seen is where the pointer rests.
    void window_placed() { fPointerStart.reset(); }

private:
    struct Point {
        int x;
        int y;
    };

    bool moved_away(int x, int y);

    Mode fMode;
    std::optional<Point> fPointerStart;
    std::set<int> fHeld;
};
