#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SupportDefs.h>

#include "wayland/wayland_handle.h"

struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;

// How a surface of the host's maps onto the device pixels of the outputs it
// is on. The compositor measures a surface in its own units; an output of
// scale 2 shows each of them as 2x2 device pixels. An integer scale comes
// from the outputs the surface entered (wl_output.scale) and is told back
// through wl_surface.set_buffer_scale; a fractional one, where the
// compositor offers wp_fractional_scale_v1 and wp_viewporter, comes from
// the compositor itself and is told back by a viewport of the surface's
// size. Until the surface is on an output, the guess is the scale of the
// output expected, else the outputs' largest: with one output, the right
// one from the first frame.
class WaylandScale {
public:
    // Binds the outputs and the scale protocols on the default queue: its
    // events come with the window's.
    explicit WaylandScale(wl_display* display);
    ~WaylandScale();

    WaylandScale(const WaylandScale&) = delete;
    WaylandScale& operator=(const WaylandScale&) = delete;

    // From now on the scale follows the outputs `surface` is on.
    void track(wl_surface* surface);
    // The output a full-screen window is asked onto, by its name in the
    // registry: its scale is the guess until the surface enters an output.
    void expect_output(uint32_t name) { fExpected = name; }

    // The device pixels of `width` x `height` units of the surface.
    void device_size(int32 width, int32 height, int32* device_width, int32* device_height) const;
    // The scale now, in 120ths (fractional-scale's unit): 240 is 2.
    int32 scale_120() const;

    // The outputs' size in the compositor's units and their scale, of the
    // one that holds the least: what a window that must fit anywhere fits.
    // False when the compositor told of no output.
    bool smallest_output(int32* width, int32* height, int32* scale_120) const;

    // Before a buffer `buffer_width` x `buffer_height` is committed on the
    // tracked surface: it shows as `width` x `height` of the compositor's
    // units, through the buffer's scale or the viewport.
    void present_as(int32 buffer_width, int32 buffer_height, int32 width, int32 height);

    struct Output;
    struct Handlers;

private:
    void release();
    int32 integer_scale() const;

    wl_display* fDisplay;
    WaylandHandle<wl_registry> fRegistry;
    std::vector<std::unique_ptr<Output>> fOutputs;
    WaylandHandle<wp_fractional_scale_manager_v1> fFractionalManager;
    WaylandHandle<wp_viewporter> fViewporter;
    wl_surface* fSurface = nullptr;
    WaylandHandle<wp_fractional_scale_v1> fFractional;
    WaylandHandle<wp_viewport> fViewport;
    std::vector<wl_output*> fEntered;
    uint32_t fExpected = 0;  // a registry name; 0 for none
    int32 fPreferred120 = 0; // from the compositor; 0 until it says
    // What the surface was last told, so that each frame repeats none of it.
    int32 fBufferScale = 1;
    int32 fViewportWidth = -1;
    int32 fViewportHeight = -1;
};

// The size in the compositor's units of a window of `width` x `height`
// pixels that must fit the smallest output, a title bar included: the
// pixels as they are where the output holds them so; else one pixel to a
// device pixel where the output's device pixels hold them; else made smaller
// to fit.
void fitted_window_size(const WaylandScale& scale, int32 width, int32 height, int32* fitted_width,
    int32* fitted_height);

// The whole scale a pointer's image is drawn at over a window of this scale.
inline int32 pointer_scale(const WaylandScale& scale)
{
    constexpr int32 units_120 = 120;
    return (scale.scale_120() + units_120 - 1) / units_120;
}
