#include "displays/foreign_window.h"

#include <SDL.h>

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

} // namespace

ForeignWindow::ForeignWindow(unsigned long id) : fId(id)
{
    // Without this, SDL uploads even CPU-made frames through OpenGL, which
    // in software costs many times the saver itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL's video: ") + SDL_GetError());
    take();
}

ForeignWindow::~ForeignWindow()
{
    release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ForeignWindow::take()
{
    fWindow = SDL_CreateWindowFrom(reinterpret_cast<const void*>(fId));
    if (fWindow == nullptr)
        throw std::runtime_error(std::string("cannot draw on the window: ") + SDL_GetError());
    fSurface = SDL_GetWindowSurface(fWindow);
    if (fSurface == nullptr)
        throw std::runtime_error(std::string("cannot get the window's pixels: ") + SDL_GetError());
}

void ForeignWindow::release()
{
    // SDL leaves a foreign window itself alone.
    if (fWindow != nullptr)
        SDL_DestroyWindow(fWindow);
    fWindow = nullptr;
    fSurface = nullptr;
}

void ForeignWindow::resize()
{
    release();
    take();
}

int ForeignWindow::width() const { return fSurface->w; }
int ForeignWindow::height() const { return fSurface->h; }
color_space ForeignWindow::format() const { return module_format(fSurface->format->format); }
uint8* ForeignWindow::bits() const { return static_cast<uint8*>(fSurface->pixels); }
int32 ForeignWindow::bytes_per_row() const { return fSurface->pitch; }

void ForeignWindow::present()
{
    SDL_UpdateWindowSurface(fWindow);
}

bool ForeignWindow::quit_asked()
{
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e))
        quit |= e.type == SDL_QUIT;
    return quit;
}
