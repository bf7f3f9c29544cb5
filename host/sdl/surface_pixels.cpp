/*
 * Gives the host an SDL window's framebuffer to fill. take() fetches the surface and records its
 * layout, pixels are then written through that layout or by convert(), and show() puts the changed
 * areas on the window. A failed show() sets fLost, which stays set until take() succeeds again.
 * Under SDL's Wayland driver the factory at the end hands out WaylandPixels instead.
 */
#include "sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <stdexcept>
#include <string>

#include "sdl/surface_formats.h"
#include "wayland/wayland_pixels.h"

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

// Goes through plain ints because SDL writes to int pointers and the kits' int32 need not be that
// type.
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
    // An error left by an earlier call would otherwise be reported as the reason for this failure.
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
    // The layout points into SDL's surface, so it holds only until SDL drops that surface. A
    // format the kits lack is recorded as B_NO_COLOR_SPACE.
    fLayout = Layout { fSurface->w, fSurface->h, kits_format(fSurface->format->format), fSurface->format->BytesPerPixel,
        fSurface->pitch, static_cast<uint8*>(fSurface->pixels) };
    fLost = false;
    return fLayout;
}

void SurfacePixels::show(const std::vector<WindowArea>& areas)
{
    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size());
    for (const WindowArea& a : areas)
        rects.push_back(SDL_Rect { a.x, a.y, a.w, a.h });
    // SDL fails so when it dropped the surface without a size event, as it
    // does going full screen at the same size.
    if (SDL_UpdateWindowSurfaceRects(fWindow, rects.data(), static_cast<int>(rects.size())) != 0)
        fLost = true;
}

// Needs a take() first. The target starts at pixel (x, y): with a pitch of 2560 and 4 bytes a
// pixel, (3, 2) is at byte 5132.
void SurfacePixels::convert(const uint8* from, color_space from_format, int32 from_bpr, int32 x, int32 y, int32 width,
    int32 height)
{
    SDL_ConvertPixels(width, height, sdl_format(from_format), from, from_bpr, fSurface->format->format,
        fLayout.bits + int64(y) * fLayout.pitch + int64(x) * fLayout.bytes_per_pixel, fLayout.pitch);
}

std::unique_ptr<WindowPixels> sdl_window_pixels(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The callback keeps the bare window pointer, so the window must outlive these pixels.
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
        return std::make_unique<WaylandPixels>(info.info.wl.display, info.info.wl.surface,
            [window](int32* width, int32* height) { window_size(window, width, height); });
    return std::make_unique<SurfacePixels>(window);
}
