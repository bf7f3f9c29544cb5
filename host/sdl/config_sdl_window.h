#pragma once

#include <optional>

#include "configure/config_output.h"
#include "display/window_display.h"
#include "sdl/sdl_video.h"

struct SDL_Window;

// The SDL window that shows the settings window: of its size and title, not
// resizable. Input goes to the settings window as its own messages; the
// close button asks it to quit.
class ConfigSdlWindow : public ConfigOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit ConfigSdlWindow(ConfigWindow& window);
    ~ConfigSdlWindow() override;

    ConfigSdlWindow(const ConfigSdlWindow&) = delete;
    ConfigSdlWindow& operator=(const ConfigSdlWindow&) = delete;

    emulation::Display& display() override { return fPixels->display(); }
    // Puts on screen what changed since the last call.
    void present() override;

private:
    void take_input() override;

    SdlVideo fVideo;
    SDL_Window* fSdlWindow = nullptr;
    std::optional<WindowDisplay> fPixels;
};
