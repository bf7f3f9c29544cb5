#pragma once

#include <optional>

#include "displays/fps_overlay.h"
#include "displays/sdl_video.h"
#include "displays/window_display.h"
#include "displays/x_image_display.h"
#include "displays/x_window_watch.h"
#include "runner/live_run.h"

struct SDL_Window;

// Another program's X window as the output of a screen-saver hack: the
// daemon's full-screen window, its settings dialog's preview pane, or the
// root window. Its owner may resize or destroy it at any moment; a resize is
// followed, and a destroyed window ends the run.
class ForeignWindow : public LiveOutput {
public:
    // The window went before the first frame, while it was being taken:
    // the run ends as a later destroy ends it.
    struct Gone {};

    struct Options {
        FrameBufferAccess access;
        bool show_fps = false; // the frame rate in the bottom left corner
    };
    // `window` none: the root window. Throws as XWindowWatch does, Gone,
    // and std::runtime_error when SDL cannot draw on the window.
    ForeignWindow(std::optional<unsigned long> window, const Options& options);
    ~ForeignWindow() override;

    emulation::Display& display() override { return fPixels ? fPixels->display() : fXPixels->display(); }
    bool handle_events(SaverRunner& runner) override;
    void present() override;

private:
    // SDL does not hear of a foreign window's new size: the window is taken
    // again, with a framebuffer of the size its owner gave it.
    SDL_Window* retake();

    XWindowWatch fWatch;
    SdlVideo fVideo;
    SDL_Window* fWindow;
    // Through SDL's surface, or where SDL has none that it can fill, through
    // the host's own X path.
    std::optional<WindowDisplay> fPixels;
    std::optional<XImageDisplay> fXPixels;
    SteadyClock fClock;
    std::optional<FpsOverlay> fFps;
};
