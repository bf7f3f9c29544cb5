#include "displays/sdl_window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace {

constexpr const char* window_title = "Moteswarm";
// From the bottom left corner.
constexpr int32 fps_margin = 8;

SDL_Window* open_window(const WindowOptions& o)
{
    const Uint32 flags = o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
        o.width, o.height, flags);
    if (window == nullptr)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    if (o.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);
    return window;
}

} // namespace

SdlWindow::SdlWindow(const WindowOptions& options)
    : fWindow(open_window(options)),
      fQuit(options.fullscreen ? QuitInput::Mode::screen_saver : QuitInput::Mode::window)
{
    try {
        fPixels.emplace(fWindow, options.access);
        fPixels->present_whole(options.present_whole);
        if (options.show_fps)
            fFps.emplace(fClock);
    } catch (...) {
        SDL_DestroyWindow(fWindow);
        throw;
    }
}

SdlWindow::~SdlWindow()
{
    fPixels.reset();
    SDL_DestroyWindow(fWindow);
}

bool SdlWindow::handle_events(SaverRunner& runner)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (fQuit.ends_run(e))
            return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            fPixels->present_all_next();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            fPixels->surface_event();
    }
    if (fPixels->pixels_lost())
        fPixels->follow_resize(&runner);
    return true;
}

void SdlWindow::present()
{
    if (!fFps) {
        fPixels->present(WindowDisplay::Overlay { nullptr, 0, 0 });
        return;
    }
    fFps->frame_presented();
    const emulation::FrameBuffer& image = fFps->image();
    const int32 height = fPixels->display().Pixels().Height();
    fPixels->present(WindowDisplay::Overlay { &image, fps_margin, height - image.Height() - fps_margin });
}
