#pragma once

#include <GraphicsDefs.h>

struct SDL_Surface;
struct SDL_Window;

// Another program's X window, drawn on through SDL's window framebuffer
// (shared memory with the X server, filled on the CPU).
class ForeignWindow {
public:
    // Throws std::runtime_error when SDL cannot take the window.
    explicit ForeignWindow(unsigned long id);
    ~ForeignWindow();

    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // SDL does not hear of a foreign window's new size: the window is taken
    // again at the size its owner gave it, with a new framebuffer.
    void resize();

    int width() const;
    int height() const;
    // The framebuffer's pixels as the module knows them, or B_NO_COLOR_SPACE.
    color_space format() const;
    uint8* bits() const;
    int32 bytes_per_row() const;

    void present();
    // True once SDL has been asked to quit: SIGTERM or SIGINT.
    bool quit_asked();

private:
    void take();
    void release();

    unsigned long fId;
    SDL_Window* fWindow = nullptr;
    SDL_Surface* fSurface = nullptr;
};
