#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

// An area of a window's pixels: its left column, top row, width and height.
struct WindowArea {
    int32 x = 0;
    int32 y = 0;
    int32 w = 0;
    int32 h = 0;
};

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
        // The kits' format of the same bytes; B_NO_COLOR_SPACE where the
        // kits have none, and the pixels convert through convert().
        color_space format = B_NO_COLOR_SPACE;
        int32 bytes_per_pixel = 0;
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
    virtual void show(const std::vector<WindowArea>& areas) = 0;

    // Writes the kits' pixels at `from` (`width` by `height`, rows
    // `from_bpr` bytes apart) into the window's pixels at (`x`, `y`), in
    // the window's format. Pixels of a format the kits have convert through
    // their window system; these copy and refuse any other source format.
    virtual void convert(const uint8* from, color_space from_format, int32 from_bpr, int32 x, int32 y, int32 width,
        int32 height);

protected:
    Layout fLayout;
    bool fLost = false;
};
