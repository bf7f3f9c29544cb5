#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/changed_tiles.h"
#include "display/screen_memory.h"
#include "display/window_display.h"
#include "emulation/display.h"
#include "runner/access_choice.h"
#include "runner/saver_runner.h"

// How a 32-bit XRGB pixel of the host's screen becomes a pixel value of an X
// visual: each channel scaled to its mask's width and shifted into place
// (10 bits a channel at depth 30), or for a visual with a colormap the cell
// of the nearest colour in a cube of 6 x 6 x 6 allocated in it.
class VisualPixels {
public:
    // A visual whose pixels are their channels, by the masks.
    static VisualPixels true_colour(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
    // A visual with a colormap: `cells[i]` is the pixel allocated for the
    // colour of cube index i (see cube_colour).
    static VisualPixels colour_cube(const std::array<uint32_t, 216>& cells);

    // The colour of the cube's cell i, 8 bits a channel.
    static void cube_colour(int i, uint8_t* red, uint8_t* green, uint8_t* blue);
    static int cube_index(uint8_t red, uint8_t green, uint8_t blue);

    uint32_t pixel(uint32_t xrgb) const;

private:
    struct Channel {
        int shift = 0; // of the mask's lowest bit
        int bits = 0;
    };
    static Channel channel(uint32_t mask);
    static uint32_t scaled(uint32_t value, const Channel& c);

    bool fCube = false;
    std::array<Channel, 3> fChannels {};
    std::array<uint32_t, 216> fCells {};
};

// A window drawn through an X connection of its own, with no toolkit: the
// hack's window at any depth, and a window of run's where SDL gives no
// surface in a format it can fill (depth 30, or the 8-bit PseudoColor of old
// displays). The window's pixels are an image in shared memory (MIT-SHM, or
// a plain image where the server has none) put on the window area by area.
//
// Where the window's visual is a format of the kits and the saver draws
// directly, it draws into that image itself, and the tiles that changed are
// found in it. Through its view, its painters mark the tiles they fill: with
// many blocks a frame it draws into the image as well; with few, on a screen
// of the host's in the image's format, from which the marked areas are
// copied into the image packed, each area's rows one after the other. In a
// visual that is no format of the kits, it draws on a screen of the host's
// in 32-bit XRGB, converted to the visual into the image, packed as well. A
// fill of the whole screen in one colour goes to the server as a fill.
//
// A put is not waited for. The server reads the shared image after the put
// returns, so nothing writes the image again until the server has said it is
// done: the completion event of the frame's last put (or an error about it,
// which also carries its number) arrives first. Only the last put of a frame
// asks for the event: the server takes requests in order.
class XImageDisplay {
public:
    // Throws std::runtime_error when the display cannot be opened or the
    // window's visual is one that no pixel can be written for.
    // The way the saver draws is chosen for the window's size as it is
    // taken, and kept for the run.
    explicit XImageDisplay(unsigned long window, const AccessChoice& access = FrameBufferAccess::direct);
    ~XImageDisplay();

    XImageDisplay(const XImageDisplay&) = delete;
    XImageDisplay& operator=(const XImageDisplay&) = delete;

    emulation::Display& display() { return fDisplay; }
    bool draws_into_window() const { return fIntoImage; }
    FrameBufferAccess access() const { return fAccess; }
    // Whether the kernel tells the written pages of the pixels compared.
    bool watches_pages() const { return fChanges.watches_pages(); }

    // The saver hears B_DIRECT_STOP, the screen and image take the window's
    // new size, all black, and the saver hears B_DIRECT_START.
    void follow_resize(SaverRunner& runner, int width, int height);
    // Returns once the server has read the image that the last present()
    // put: before the saver draws into it.
    void before_drawing();
    // Puts what changed on the window, the overlay on top.
    void present(const WindowDisplay::Overlay& overlay);
    void present_all_next();

private:
    struct Image;
    void make_image(int width, int height);
    void free_image();
    void wait_until_read();
    // The areas to put, and where the whole screen was filled with one
    // colour first, that colour.
    std::vector<clipping_rect> areas_to_present(std::optional<rgb_color>* fill);
    unsigned long pixel_of(rgb_color c) const;
    static struct _XImage packed(const struct _XImage& image, int32 width, int32 height, char* data);
    void convert(const emulation::FrameBuffer& from, int32 from_x, int32 from_y, void* to, const clipping_rect& area);
    void put_overlay(const WindowDisplay::Overlay& overlay);

    void* fX;
    unsigned long fWindow;
    FrameBufferAccess fAccess = FrameBufferAccess::direct;
    bool fPacks = true; // through the view, whether what changed is packed
    void* fGc = nullptr;
    void* fVisual = nullptr;
    int fDepth = 0;
    bool fShm = false;
    // The number of the last put whose completion is awaited.
    std::optional<unsigned long> fPending;
    std::optional<VisualPixels> fPixels;
    color_space fFormat = B_NO_COLOR_SPACE; // the image's, where the kits have it
    bool fIntoImage = false;
    std::vector<unsigned long> fAllocated; // colormap cells to give back
    unsigned long fColormap = 0;
    Image* fImage = nullptr;
    ScreenMemory fScreen; // the screen drawn on, where it is not the image
    emulation::Display fDisplay;
    ChangedTiles fChanges;
    std::optional<clipping_rect> fLastOverlay;
    std::vector<char> fOverlayPixels;
};
