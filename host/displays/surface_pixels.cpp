#include "displays/surface_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <stdexcept>
#include <string>

#include "displays/wayland_pixels.h"

namespace {

// SDL's reason, or ours where it gives none (its Wayland driver fails so).
std::string no_surface_reason()
{
    std::string said = SDL_GetError();
    if (!said.empty())
        return said;
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::string("SDL's ") + (driver != nullptr ? driver : "video") + " driver gave no framebuffer and no reason";
}

} // namespace

namespace {

void window_size(SDL_Window* window, int32* width, int32* height)
{
    int w;
    int h;
    SDL_GetWindowSize(window, &w, &h);
    *width = w;
    *height = h;
}

} // namespace

void SurfacePixels::wanted_size(int32* width, int32* height) const { window_size(fWindow, width, height); }

const WindowPixels::Layout& SurfacePixels::take()
{
    SDL_ClearError();
    // Frees the surface before, when SDL has dropped it.
    fSurface = SDL_GetWindowSurface(fWindow);
    if (fSurface == nullptr)
        throw std::runtime_error("the window has no pixels: " + no_surface_reason());
    // SDL converts into no palette.
    if (SDL_ISPIXELFORMAT_INDEXED(fSurface->format->format))
        throw std::runtime_error(
            std::string("the window's pixels are in a palette, ") + SDL_GetPixelFormatName(fSurface->format->format));
    SDL_FillRect(fSurface, nullptr, SDL_MapRGB(fSurface->format, 0, 0, 0));
    fLayout = Layout { fSurface->w, fSurface->h, fSurface->format->format, fSurface->pitch,
        static_cast<uint8*>(fSurface->pixels) };
    fLost = false;
    return fLayout;
}

void SurfacePixels::show(const std::vector<SDL_Rect>& areas)
{
    // SDL fails so when it dropped the surface without a size event, as it
    // does going full screen at the same size.
    if (SDL_UpdateWindowSurfaceRects(fWindow, areas.data(), static_cast<int>(areas.size())) != 0)
        fLost = true;
}

std::unique_ptr<WindowPixels> sdl_window_pixels(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
        return std::make_unique<WaylandPixels>(info.info.wl.display, info.info.wl.surface,
            [window](int32* width, int32* height) { window_size(window, width, height); });
    return std::make_unique<SurfacePixels>(window);
}
