#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "display/window_pixels.h"
#include "wayland/wayland_handle.h"

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

// Shared-memory buffers of the host's own on a Wayland window's wl_surface,
// the host's own window's or SDL's (where SDL keeps the shell, input and
// full screen): XRGB8888, the kits' B_RGB32, with no GL on the way. Its
// objects live on an event queue of their own, so that whoever dispatches
// the window's events never dispatches them.
//
// The saver never clears its screen, so every frame must start from the
// last one, yet the compositor may read a buffer it was given until it
// releases it. The saver therefore draws, directly or through its view,
// into a shared-memory canvas of the window's that is never given away and
// never moves, and each frame the tiles sent go from it into a buffer the
// compositor does not hold, with whatever that buffer missed since it was
// last sent: usually the frame before, as the compositor releases a buffer
// when the next one replaces it. A canvas that stays put also lets the
// kernel tell which of its pages the saver wrote (ChangedTiles).
//
// Only the areas sent are damaged, and nothing is sent until the frame
// callback of the last commit arrives: a window that the compositor does not
// show costs no presentation at all.
class WaylandPixels : public WindowPixels {
public:
    // The window's size now, which the pixels follow.
    using WindowSize = std::function<void(int32* width, int32* height)>;

    // Throws std::runtime_error when the compositor offers no wl_shm.
    WaylandPixels(wl_display* display, wl_surface* surface, WindowSize window_size);
    ~WaylandPixels() override;

    WaylandPixels(const WaylandPixels&) = delete;
    WaylandPixels& operator=(const WaylandPixels&) = delete;

    void wanted_size(int32* width, int32* height) const override;
    void keep_size() override { fKeepSize = true; }
    const Layout& take() override;
    bool wants_frame() override;
    void show(const std::vector<WindowArea>& areas) override;

    // Called as each buffer is committed, with its size: where the buffer's
    // pixels are not the surface's units (a scaled output), it tells the
    // compositor how they map.
    using BeforeCommit = std::function<void(int32 width, int32 height)>;
    void before_commit(BeforeCommit hook) { fBeforeCommit = std::move(hook); }

    // Registry and callback listeners.
    void set_shm(wl_shm* shm) { fShm.reset(shm); }
    void frame_done();

    struct Buffer;

private:
    void release();
    Buffer& new_buffer();
    void drop_canvas();
    void drop_buffers();
    // Reads what the compositor sent without blocking, and handles it.
    void take_events();
    // A buffer the compositor does not hold; waits for one when all are held.
    Buffer& free_buffer();
    void bring_up_to_date(Buffer& buffer);

    wl_display* fDisplay;
    wl_surface* fSurface;
    WindowSize fWindowSize;
    BeforeCommit fBeforeCommit;
    bool fKeepSize = false;
    WaylandHandle<wl_event_queue> fQueue;
    WaylandWrapper<wl_display> fDisplayOnQueue;
    WaylandWrapper<wl_surface> fSurfaceOnQueue;
    WaylandHandle<wl_shm> fShm;
    WaylandHandle<wl_callback> fFrame;
    std::vector<std::unique_ptr<Buffer>> fBuffers;
    uint8* fCanvas = nullptr;
    size_t fCanvasSize = 0;
    std::vector<bool> fTilesBehind;
};
