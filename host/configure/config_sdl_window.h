#pragma once

#include <optional>

#include <Window.h>

#include "configure/config_output.h"
#include "displays/sdl_video.h"
#include "displays/window_display.h"

struct SDL_Window;

// The SDL window that shows a window of the kits (see ConfigOutput).
class ConfigSdlWindow : public ConfigOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit ConfigSdlWindow(BWindow& window);
    ~ConfigSdlWindow() override;

    ConfigSdlWindow(const ConfigSdlWindow&) = delete;
    ConfigSdlWindow& operator=(const ConfigSdlWindow&) = delete;

    emulation::Display& display() override { return fPixels->display(); }
    void handle_events() override;
    void present() override;

private:
    SdlVideo fVideo;
    BWindow& fWindow;
    SDL_Window* fSdlWindow = nullptr;
    std::optional<WindowDisplay> fPixels;
};
