#pragma once

#include <optional>

union SDL_Event;

// When a window of the host's ends the run: on closing it, Esc or q; full
// screen, as a screen saver does, also on any key, any click, or the pointer
// moving more than a few pixels from where it was first seen.
class QuitInput {
public:
    enum class Mode { window, screen_saver };

    explicit QuitInput(Mode mode) : fMode(mode) {}

    bool ends_run(const SDL_Event& event);

private:
    struct Point {
        int x;
        int y;
    };

    bool moved_away(int x, int y);

    Mode fMode;
    std::optional<Point> fPointerStart;
};
