#include "sdl/config_sdl_window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include <AppDefs.h>

#include "sdl/sdl_input.h"
#include "sdl/surface_pixels.h"

ConfigSdlWindow::ConfigSdlWindow(ConfigWindow& window) : ConfigOutput(window)
{
    const BRect bounds = window.Bounds();
    fSdlWindow = SDL_CreateWindow(window.Title(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
        int(bounds.Width()) + 1, int(bounds.Height()) + 1, 0);
    if (fSdlWindow == nullptr)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    try {
        // The window's own pixels where their format allows. The preview's
        // saver is never told of them: it draws through its view only.
        fPixels.emplace(sdl_window_pixels(fSdlWindow), FrameBufferAccess::direct);
        // The kits' window has one size: a tile of a tiling desktop shows it
        // as it is.
        fPixels->keep_size();
    } catch (...) {
        SDL_DestroyWindow(fSdlWindow);
        throw;
    }
}

ConfigSdlWindow::~ConfigSdlWindow()
{
    fPixels.reset();
    SDL_DestroyWindow(fSdlWindow);
}

void ConfigSdlWindow::take_input()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            fWindow.PostMessage(B_QUIT_REQUESTED);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            fPixels->present_all_next();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            fPixels->surface_event();
        if (const std::optional<BMessage> input = kits_input(e))
            fWindow.PostMessage(&*input);
    }
    // The views draw into whatever pixels the display holds; no saver is
    // told of them.
    if (fPixels->pixels_lost())
        fPixels->follow_resize(nullptr);
}

void ConfigSdlWindow::present() { fPixels->present(WindowDisplay::Overlay { nullptr, 0, 0 }); }
