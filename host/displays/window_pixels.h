#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SupportDefs.h>

struct SDL_Rect;

// Where a window's pixels live and how they reach the screen: the part of a
// window display that differs between X (SDL's window framebuffer, which is
// XShm) and Wayland (wl_shm buffers of the host's own, on SDL's window or on
// the host's own Wayland window). WindowDisplay does the rest: what the
// saver draws into, what changed, the overlay.
class WindowPixels {
public:
    struct Layout {
        int32 width = 0;
        int32 height = 0;
        uint32_t format = 0; // an SDL_PIXELFORMAT_*
        int32 pitch = 0;
        uint8* bits = nullptr;
    };

    WindowPixels() = default;
    virtual ~WindowPixels() = default;

    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    // The size the pixels should have now: the window's.
    virtual void wanted_size(int32* width, int32* height) const = 0;
    // From now on the pixels keep the size they have, whatever the window
    // is given, where the pixels' size is the host's to choose (Wayland).
    virtual void keep_size() {}

    // Black pixels of the window's size now; those taken before are given
    // up. Throws std::runtime_error saying what failed.
    virtual const Layout& take() = 0;
    const Layout& layout() const { return fLayout; }

    // Whether the pixels taken last are gone or no longer the window's:
    // take() must come before the next frame is drawn. A size or surface
    // event says so, and so does an update that failed.
    bool lost() const { return fLost; }
    void mark_lost() { fLost = true; }

    // Whether the window wants a frame now: a compositor that shows nothing
    // of it asks for none, and nothing is sent until it does.
    virtual bool wants_frame() { return true; }
    // Sends `areas` of the pixels to the screen.
    virtual void show(const std::vector<SDL_Rect>& areas) = 0;

protected:
    Layout fLayout;
    bool fLost = false;
};
