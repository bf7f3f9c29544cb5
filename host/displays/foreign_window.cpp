#include "displays/foreign_window.h"

#include <SDL.h>

#include "emulation/pixel_codec.h"

#include <stdexcept>
#include <string>

namespace {

color_space module_format(Uint32 sdl)
{
    switch (sdl) {
    case SDL_PIXELFORMAT_RGB888: // XRGB8888: B, G, R, x in memory
        return B_RGB32;
    case SDL_PIXELFORMAT_RGB565:
        return B_RGB16;
    case SDL_PIXELFORMAT_RGB555:
        return B_RGB15;
    default:
        return B_NO_COLOR_SPACE;
    }
}

Uint32 sdl_format(color_space format)
{
    switch (format) {
    case B_RGB16:
        return SDL_PIXELFORMAT_RGB565;
    case B_RGB15:
        return SDL_PIXELFORMAT_RGB555;
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

} // namespace

ForeignWindow::ForeignWindow(unsigned long id) : fId(id)
{
    // Without this, SDL uploads even CPU-made frames through OpenGL, which
    // in software costs many times the saver itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A screen saver must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL's video: ") + SDL_GetError());
    if (!take())
        throw std::runtime_error(std::string("cannot draw on the window: ") + SDL_GetError());
}

ForeignWindow::~ForeignWindow()
{
    release();
    SDL_Quit();
}

bool ForeignWindow::take()
{
    fWindow = SDL_CreateWindowFrom(reinterpret_cast<const void*>(fId));
    if (fWindow != nullptr)
        fSurface = SDL_GetWindowSurface(fWindow);
    if (fSurface == nullptr)
        release();
    return fSurface != nullptr;
}

void ForeignWindow::release()
{
    // SDL leaves a foreign window itself alone.
    if (fWindow != nullptr)
        SDL_DestroyWindow(fWindow);
    fWindow = nullptr;
    fSurface = nullptr;
}

bool ForeignWindow::resize()
{
    release();
    return take();
}

int ForeignWindow::width() const { return fSurface->w; }
int ForeignWindow::height() const { return fSurface->h; }
color_space ForeignWindow::format() const { return module_format(fSurface->format->format); }
uint8* ForeignWindow::bits() const { return static_cast<uint8*>(fSurface->pixels); }
int32 ForeignWindow::bytes_per_row() const { return fSurface->pitch; }

void ForeignWindow::present(const std::vector<PixelArea>& areas)
{
    if (areas.empty())
        return;
    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size());
    for (const PixelArea& a : areas)
        rects.push_back({ a.x, a.y, a.width, a.height });
    SDL_UpdateWindowSurfaceRects(fWindow, rects.data(), int(rects.size()));
}

void ForeignWindow::convert_from(const emulation::FrameBuffer& pixels, const std::vector<PixelArea>& areas)
{
    const Uint32 from = sdl_format(pixels.Format());
    const int32 from_size = emulation::pixel_size(pixels.Format());
    const int32 to_size = fSurface->format->BytesPerPixel;
    for (const PixelArea& a : areas) {
        SDL_ConvertPixels(a.width, a.height, from, pixels.RowAt(a.y) + a.x * from_size, pixels.BytesPerRow(),
            fSurface->format->format, bits() + int64(a.y) * fSurface->pitch + a.x * to_size, fSurface->pitch);
    }
}

bool ForeignWindow::quit_asked()
{
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e))
        quit |= e.type == SDL_QUIT;
    return quit;
}
