#pragma once

#include "display/window_pixels.h"

struct SDL_Surface;
struct SDL_Window;

// SDL's window framebuffer: under X a shared-memory image that SDL puts on
// the window, in the window's own format.
class SurfacePixels : public WindowPixels {
public:
    explicit SurfacePixels(SDL_Window* window) : fWindow(window) {}

    void wanted_size(int32* width, int32* height) const override;
    const Layout& take() override;
    void show(const std::vector<WindowArea>& areas) override;
    void convert(const uint8* from, color_space from_format, int32 from_bpr, int32 x, int32 y, int32 width,
        int32 height) override;

private:
    SDL_Window* fWindow;
    SDL_Surface* fSurface = nullptr;
};

// The pixels of an SDL window, in the way its video driver needs: on
// Wayland the host's own buffers on SDL's surface.
std::unique_ptr<WindowPixels> sdl_window_pixels(SDL_Window* window);
