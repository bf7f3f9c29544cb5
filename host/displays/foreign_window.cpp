#include "displays/foreign_window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace {

// The frame rate's distance from the bottom left corner, as in run's window.
constexpr int32 fps_margin = 8;

// The window went while it was being taken again.
struct WindowGone {};

SdlVideo video_for_a_hack()
{
    // A screen saver must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window is an X window, whatever the desktop.
    return SdlVideo(SdlVideo::Driver::x11, SdlVideo::Bus::use_none);
}

SDL_Window* take(unsigned long id)
{
    return SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
}

} // namespace

ForeignWindow::ForeignWindow(std::optional<unsigned long> window, const Options& options)
    : fWatch(window), fVideo(video_for_a_hack()), fWindow(take(fWatch.id()))
{
    if (fWindow == nullptr) {
        if (fWatch.gone_now())
            throw Gone();
        throw std::runtime_error(std::string("cannot draw on the window: ") + SDL_GetError());
    }
    try {
        try {
            fPixels.emplace(fWindow, options.access);
        } catch (const std::runtime_error&) {
            fXPixels.emplace(fWatch.id());
        }
        if (options.show_fps)
            fFps.emplace(fClock);
    } catch (...) {
        SDL_DestroyWindow(fWindow);
        fWindow = nullptr;
        if (fWatch.gone_now())
            throw Gone();
        throw;
    }
    // SDL has set up its own X error handlers by now.
    fWatch.take_over_errors();
}

ForeignWindow::~ForeignWindow()
{
    fPixels.reset();
    fXPixels.reset();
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
    // What was uncovered shows whatever covered it until it is sent again.
    if (fWatch.take_exposed()) {
        if (fPixels)
            fPixels->present_all_next();
        else
            fXPixels->present_all_next();
    }
    if (!fWatch.take_resize()) {
        // An update failed: the same window, a new surface.
        if (fPixels && fPixels->pixels_lost())
            fPixels->follow_resize(&runner);
        return true;
    }
    if (fXPixels) {
        fXPixels->follow_resize(runner, fWatch.width(), fWatch.height());
        return true;
    }
    try {
        fPixels->follow_resize(&runner, [this] { return retake(); });
    } catch (const WindowGone&) {
        return false;
    }
    return true;
}

void ForeignWindow::present()
{
    WindowDisplay::Overlay overlay { nullptr, 0, 0 };
    if (fFps) {
        fFps->frame_presented();
        const emulation::FrameBuffer& image = fFps->image();
        overlay = { &image, fps_margin, display().Pixels().Height() - image.Height() - fps_margin };
    }
    if (fPixels)
        fPixels->present(overlay);
    else
        fXPixels->present(overlay);
}
