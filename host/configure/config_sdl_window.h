#pragma once

#include <optional>

#include <Window.h>

#include "displays/sdl_video.h"
#include "displays/window_display.h"

struct SDL_Window;

// The SDL window that shows a window of the kits: of its size and title, not
// resizable. Input goes to the kits' window as its own messages; the close
// button asks it to quit.
class ConfigSdlWindow {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit ConfigSdlWindow(BWindow& window);
    ~ConfigSdlWindow();

    ConfigSdlWindow(const ConfigSdlWindow&) = delete;
    ConfigSdlWindow& operator=(const ConfigSdlWindow&) = delete;

    emulation::Display& display() { return fPixels->display(); }
    // Posts what came in to the kits' window.
    void handle_events();
    // Puts on screen what changed since the last call.
    void present();

private:
    SdlVideo fVideo;
    BWindow& fWindow;
    SDL_Window* fSdlWindow = nullptr;
    std::optional<WindowDisplay> fPixels;
};
