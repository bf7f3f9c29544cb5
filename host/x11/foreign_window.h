#pragma once

#include <optional>

#include "display/fps_overlay.h"
#include "runner/live_run.h"
#include "x11/x_image_display.h"
#include "x11/x_window_watch.h"

// Another program's X window as the output of a screen-saver hack: the
// daemon's full-screen window, its settings dialog's preview pane, or the
// root window. Its owner may resize or destroy it at any moment; a resize is
// followed, and a destroyed window ends the run.
//
// It is drawn through Xlib alone: no toolkit starts, so nothing is loaded or
// started (a session bus, an input method) that the hack does not use.
class ForeignWindow : public LiveOutput {
public:
    // The window went before the first frame, while it was being taken:
    // the run ends as a later destroy ends it.
    struct Gone {};

    struct Options {
        AccessChoice access;
        bool show_fps = false; // the frame rate in the bottom left corner
    };
    // `window` none: the root window. Throws as XWindowWatch and
    // XImageDisplay do, and Gone.
    ForeignWindow(std::optional<unsigned long> window, const Options& options);

    emulation::Display& display() override { return fPixels->display(); }
    const XImageDisplay& pixels() const { return *fPixels; }
    bool handle_events(SaverRunner& runner) override;
    void before_drawing() override { fPixels->before_drawing(); }
    std::optional<FrameBufferAccess> chosen_access() const override { return fPixels->access(); }
    void present() override;

private:
    XWindowWatch fWatch;
    std::optional<XImageDisplay> fPixels;
    SteadyClock fClock;
    std::optional<FpsOverlay> fFps;
};
