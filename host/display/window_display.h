#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "display/changed_tiles.h"
#include "display/fps_overlay.h"
#include "display/window_pixels.h"
#include "emulation/display.h"
#include "runner/access_choice.h"
#include "runner/saver_runner.h"

// A window's pixels as the display a saver draws on. When the window's
// pixels (an X window's surface, or Wayland buffers of the host's) are in a
// format of the kits, the display wraps them: the saver, directly or through
// its view, draws into the window's own pixels, and nothing is copied.
// Otherwise the saver draws into a screen of the host's in B_RGB32,
// converted into the window as it is presented.
//
// Only what changed is sent to the screen: on a screen of the host's the
// tiles that the views' painters marked; in the window's own pixels, which a
// saver's direct frames write unseen, the tiles that differ from a copy of
// what was presented. While most of the window changes, it goes whole.
//
// The window's pixels go when its size changes, on a surface event, or when
// an update fails, and follow_resize() must come before the next frame.
class WindowDisplay {
public:
    // Throws std::runtime_error when the window has no pixels, or pixels in
    // a palette, which SDL converts nothing into.
    // The way the saver draws is chosen as the pixels are first taken, for
    // their size, and kept for the run.
    WindowDisplay(std::unique_ptr<WindowPixels> pixels, const AccessChoice& access);

    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    emulation::Display& display() { return fDisplay; }
    bool draws_into_window() const { return fIntoWindow; }
    FrameBufferAccess access() const { return *fAccess; }

    // Whether the size the pixels should have (the window's, as a rule)
    // differs from theirs.
    bool size_changed() const;
    // The pixels keep their size where the host chooses it (see WindowPixels).
    void keep_size() { fPixels->keep_size(); }
    // The window's size or surface changed (SDL says so with a size event,
    // sometimes at the same size): its pixels are taken again.
    void surface_event() { fPixels->mark_lost(); }
    // Whether follow_resize() must come before the next frame.
    bool pixels_lost() const { return fPixels->lost() || size_changed(); }
    // The saver hears B_DIRECT_STOP while the old pixels still exist; then
    // the window's new pixels become the display's, the view takes their
    // size and the saver hears B_DIRECT_START. At a new size they start
    // black; at the same size they hold the old ones' picture, which the
    // saver does not draw again. `runner` is null when no saver draws
    // directly.
    void follow_resize(SaverRunner* runner);

    // A small image drawn over what is presented, never into the saver's
    // pixels; null for none.
    struct Overlay {
        const emulation::FrameBuffer* image;
        int32 left;
        int32 top;
    };
    // The --fps figures, this frame counted, in the bottom-left corner of a
    // window `height` pixels high; no overlay without them.
    static Overlay fps_corner(std::optional<FpsOverlay>& fps, int32 height)
    {
        if (!fps)
            return Overlay { nullptr, 0, 0 };
        constexpr int32 margin = 8;
        fps->frame_presented();
        const emulation::FrameBuffer& image = fps->image();
        return Overlay { &image, margin, height - image.Height() - margin };
    }
    // Puts on screen what changed since the last presentation (all of it
    // after present_all_next(), or always with present_whole(true)), with
    // the overlay on top.
    void present(const Overlay& overlay);
    void present_all_next()
    {
        fChanges.forget();
        fDisplay.Drawn()->MarkAll();
    }
    // Every frame whole: only for measuring what sending the changes saves.
    void present_whole(bool whole) { fWhole = whole; }

    // What the last present() sent to the window, in pixels: none while
    // the window wants no frame.
    int64_t pixels_presented() const { return fPresented; }

private:
    emulation::FrameBuffer take_surface();
    uint8* surface_at(int32 x, int32 y) const;
    const std::vector<clipping_rect>& areas_to_present();
    // Whether `areas` cover more than half of the window.
    bool mostly(const std::vector<clipping_rect>& areas) const;
    void convert_into_window(const clipping_rect& area);
    bool place_overlay(const Overlay& overlay, clipping_rect* area);

    AccessChoice fChoice;
    std::optional<FrameBufferAccess> fAccess; // chosen at the first take
    std::unique_ptr<WindowPixels> fPixels;
    bool fIntoWindow = false;
    emulation::Display fDisplay;
    ChangedTiles fChanges;
    std::vector<uint8> fUnderOverlay;
    std::vector<clipping_rect> fWholeArea;
    std::optional<clipping_rect> fLastOverlay;
    bool fWhole = false;
    int64_t fPresented = 0;
};
