/*
 * Runs a saver in an SDL window of the host's, drawing through one of two paths: fPixels, or
 * fXPixels where the first cannot be set up. Just one of them is filled after construction, and
 * the other methods branch on which. handle_events() drains SDL's queue and then brings the pixels
 * to the window's size, so that present() draws at the new size.
 */
#include "displays/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <set>
#include <stdexcept>
#include <string>

#include "displays/sdl_input_event.h"
#include "displays/surface_pixels.h"

namespace {

constexpr const char* window_title = "Moteswarm";
SDL_Window* open_window(const WindowOptions& o)
{
    // Desktop full screen keeps the display's video mode, so the window may not get the width and
    // height asked for.
    const Uint32 flags = o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, o.width,
        o.height, flags);
    if (window == nullptr)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    if (o.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);
    return window;
}

// The X window under an SDL window of the host's.
unsigned long x_window_of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it is filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        throw std::runtime_error(std::string("the window has no pixels that can be filled: ") + SDL_GetError());
    return info.info.x11.window;
}

// The keys down now, by scancode: SDL learns of those held as the window
// gains the keyboard along with the event that says so.
std::set<int> keys_down()
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::set<int> down;
    for (int i = 0; i < count; i++) {
        if (state[i] != 0)
            down.insert(i);
    }
    return down;
}

} // namespace

SdlWindow::SdlWindow(const WindowOptions& options)
    : fWindow(open_window(options)), fQuit(options.fullscreen ? QuitInput::Mode::screen_saver : QuitInput::Mode::window)
{
    try {
        try {
            fPixels.emplace(sdl_window_pixels(fWindow), options.access);
            fPixels->present_whole(options.present_whole);
        } catch (const std::runtime_error&) {
            // If this path fails too, its exception goes to the outer handler, which destroys the
            // window, as the destructor will not run.
            fXPixels.emplace(x_window_of(fWindow), options.access);
        }
        if (options.show_fps)
            fFps.emplace(fClock);
    } catch (...) {
        SDL_DestroyWindow(fWindow);
        throw;
    }
}

SdlWindow::~SdlWindow()
{
    // Both paths draw on the window, so they are released before it is destroyed.
    fPixels.reset();
    fXPixels.reset();
    SDL_DestroyWindow(fWindow);
}

bool SdlWindow::handle_events(SaverRunner& runner)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Noted before later events are judged, so that a key already down when the window gains
        // the keyboard, such as the Enter that started the run, does not end it.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            fQuit.keys_held(keys_down());
        if (const std::optional<InputEvent> in = input_event(e); in && fQuit.ends_run(*in))
            return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (fPixels)
                fPixels->present_all_next();
            else
                fXPixels->present_all_next();
        }
        // Only marked here; the resize itself waits until the queue is empty, so a burst of size
        // events costs one.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && fPixels)
            fPixels->surface_event();
    }
    if (fXPixels) {
        int width;
        int height;
        SDL_GetWindowSize(fWindow, &width, &height);
        // The X path compares sizes on every call instead of relying on an event: an 800 by 600
        // frame buffer in a window now 1024 by 768 is resized once, and the next call finds them
        // equal.
        if (width != display().Pixels().Width() || height != display().Pixels().Height())
            fXPixels->follow_resize(runner, width, height);
    } else if (fPixels->pixels_lost()) {
        fPixels->follow_resize(&runner);
    }
    return true;
}

void SdlWindow::present()
{
    const WindowDisplay::Overlay overlay = WindowDisplay::fps_corner(fFps, display().Pixels().Height());
    if (fPixels)
        fPixels->present(overlay);
    else
        fXPixels->present(overlay);
}
