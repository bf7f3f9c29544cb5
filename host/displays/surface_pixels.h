#pragma once

#include "displays/window_pixels.h"

struct SDL_Surface;

// SDL's window framebuffer: under X a shared-memory image that SDL puts on
// the window, in the window's own format.
class SurfacePixels : public WindowPixels {
public:
    explicit SurfacePixels(SDL_Window* window) : WindowPixels(window) {}

    const Layout& take() override;
    void show(const std::vector<SDL_Rect>& areas) override;

private:
    SDL_Surface* fSurface = nullptr;
};
