#include "displays/foreign_window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace {

// The window went while it was being taken again.
struct WindowGone {};

SdlVideo video_for_a_hack()
{
    // A screen saver must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    return SdlVideo(SdlVideo::Bus::use_none);
}

SDL_Window* take(unsigned long id)
{
    return SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
}

} // namespace

ForeignWindow::ForeignWindow(std::optional<unsigned long> window, FrameBufferAccess access)
    : fWatch(window), fVideo(video_for_a_hack()), fWindow(take(fWatch.id()))
{
    if (fWindow == nullptr)
        throw std::runtime_error(std::string("cannot draw on the window: ") + SDL_GetError());
    try {
        fPixels.emplace(fWindow, access);
    } catch (...) {
        SDL_DestroyWindow(fWindow);
        throw;
    }
    // SDL has set up its own X error handlers by now.
    fWatch.take_over_errors();
}

ForeignWindow::~ForeignWindow()
{
    fPixels.reset();
    // SDL leaves a foreign window itself alone.
    if (fWindow != nullptr)
        SDL_DestroyWindow(fWindow);
}

SDL_Window* ForeignWindow::retake()
{
    SDL_DestroyWindow(fWindow);
    fWindow = take(fWatch.id());
    if (fWindow == nullptr || !fWatch.poll())
        throw WindowGone();
    return fWindow;
}

bool ForeignWindow::handle_events(SaverRunner& runner)
{
    // Nothing SDL hears of a foreign window matters; its queue is emptied.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    if (!fWatch.poll())
        return false;
    if (!fWatch.take_resize())
        return true;
    try {
        fPixels->follow_resize(runner, [this] { return retake(); });
    } catch (const WindowGone&) {
        return false;
    }
    return true;
}

void ForeignWindow::present()
{
    fPixels->present(WindowDisplay::Overlay { nullptr, 0, 0 });
}
