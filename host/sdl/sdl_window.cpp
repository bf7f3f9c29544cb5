#include "sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <set>
#include <stdexcept>
#include <string>

#include "sdl/sdl_input_event.h"
#include "sdl/surface_pixels.h"
#include "x11/x_monitors.h"

namespace {

constexpr const char* window_title = "Moteswarm";
SDL_Window* open_on_monitor(const std::string& screen);
// Where the window goes on the first screen; SDL's choice without a position.
void place(const WindowOptions& o, int* x, int* y)
{
    *x = SDL_WINDOWPOS_UNDEFINED;
    *y = SDL_WINDOWPOS_UNDEFINED;
    SDL_Rect screen { 0, 0, 0, 0 };
    if (!o.position || SDL_GetDisplayBounds(0, &screen) != 0)
        return;
    const WindowPosition& p = *o.position;
    *x = p.from_right ? screen.x + screen.w - o.width - p.x : screen.x + p.x;
    *y = p.from_bottom ? screen.y + screen.h - o.height - p.y : screen.y + p.y;
}

SDL_Window* open_window(const WindowOptions& o)
{
    if (o.fullscreen && !o.screen.empty())
        return open_on_monitor(o.screen);
    const Uint32 flags = o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    int x;
    int y;
    place(o, &x, &y);
    SDL_Window* window = SDL_CreateWindow(window_title, x, y, o.width, o.height, flags);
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
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        throw std::runtime_error(std::string("the window has no pixels that can be filled: ") + SDL_GetError());
    return info.info.x11.window;
}

// Full screen on one monitor: through SDL where it has a display there, else
// placed on the monitor and made full screen by the window manager.
SDL_Window* open_on_monitor(const std::string& screen)
{
    const std::optional<XMonitor> monitor = monitor_from_name(screen);
    if (!monitor)
        throw ScreenGone();
    int display = -1;
    for (int i = 0; i < SDL_GetNumVideoDisplays() && display < 0; i++) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && XMonitor { bounds.x, bounds.y, bounds.w, bounds.h } == *monitor)
            display = i;
    }
    SDL_Window* window = nullptr;
    if (display >= 0) {
        window = SDL_CreateWindow(window_title, int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display)),
            int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display)), monitor->width, monitor->height,
            SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        window = SDL_CreateWindow(window_title, monitor->x, monitor->y, monitor->width, monitor->height,
            SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (window != nullptr) {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
                ask_for_full_screen(info.info.x11.display, info.info.x11.window);
            SDL_ShowWindow(window);
        }
    }
    if (window == nullptr)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // The window manager may give none of several new windows the keyboard:
    // each screen's asks for it, and the last one gets it.
    SDL_RaiseWindow(window);
    SDL_ShowCursor(SDL_DISABLE);
    return window;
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

// What a window manager does to the window as it places it; the pointer's
// place in the window changes with each, though the pointer stays put.
bool places_window(Uint8 event)
{
    switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_ENTER:
    // Through XWayland the pointer's place in a window raised over it comes
    // anew as the window takes the keyboard.
    case SDL_WINDOWEVENT_FOCUS_GAINED: return true;
    default: return false;
    }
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
    fPixels.reset();
    fXPixels.reset();
    SDL_DestroyWindow(fWindow);
}

bool SdlWindow::handle_events(SaverRunner& runner)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            fQuit.keys_held(keys_down());
        if (e.type == SDL_WINDOWEVENT && places_window(e.window.event))
            fQuit.window_placed();
        const std::optional<InputEvent> in = input_event(e);
        if (in && fQuit.ends_run(*in))
            return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (fPixels)
                fPixels->present_all_next();
            else
                fXPixels->present_all_next();
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && fPixels)
            fPixels->surface_event();
    }
    if (fXPixels) {
        int width;
        int height;
        SDL_GetWindowSize(fWindow, &width, &height);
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
