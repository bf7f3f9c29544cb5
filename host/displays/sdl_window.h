#pragma once

#include <memory>
#include <optional>

#include "displays/fps_overlay.h"
#include "displays/quit_input.h"
#include "displays/sdl_video.h"
#include "displays/window_display.h"
#include "displays/window_options.h"
#include "displays/x_image_display.h"
#include "runner/live_run.h"

struct SDL_Window;

// The run command's window: of the size asked for and resizable, or
// covering the whole display.
class SdlWindow : public LiveOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow() override;

    emulation::Display& display() override { return fPixels ? fPixels->display() : fXPixels->display(); }
    bool handle_events(SaverRunner& runner) override;
    void present() override;
    std::optional<FrameBufferAccess> chosen_access() const override
    {
        return fPixels ? fPixels->access() : fXPixels->access();
    }

    // Where SDL gives the window a surface it can fill.
    WindowDisplay& pixels() { return *fPixels; }
    SDL_Window* window() const { return fWindow; }

private:
    SdlVideo fVideo;
    SDL_Window* fWindow = nullptr;
    // Through SDL's surface, or where SDL has none that it can fill (depth
    // 30, 8-bit PseudoColor), through the host's own X path.
    std::optional<WindowDisplay> fPixels;
    std::optional<XImageDisplay> fXPixels;
    QuitInput fQuit;
    SteadyClock fClock;
    std::optional<FpsOverlay> fFps;
};
