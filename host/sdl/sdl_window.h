#pragma once

#include <memory>
#include <optional>

#include "display/fps_overlay.h"
#include "display/quit_input.h"
#include "display/window_display.h"
#include "display/window_options.h"
#include "runner/live_run.h"
#include "sdl/sdl_video.h"
#include "x11/x_image_display.h"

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
