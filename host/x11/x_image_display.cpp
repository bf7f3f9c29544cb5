#include "x11/x_image_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "display/row_stride.h"
#include "emulation/pixel_codec.h"

namespace {

// The tiles the view marks as it is drawn on: narrower than those a direct
// frame is compared in, so that the X server copies less around a swarm's
// blocks for as many puts. Runs of them in a row of tiles with at most
// bridged_tiles unmarked between go as one area: the server's cost goes
// more by the rows it copies than by their bytes.
constexpr int32 view_tile_width = 32;
constexpr int32 view_tile_height = 16;
constexpr int32 bridged_tiles = 2;

constexpr int cube_levels = 6;
constexpr int cube_size = cube_levels * cube_levels * cube_levels;

Display* x_of(void* d) { return static_cast<Display*>(d); }

uint8_t level_value(int level) { return uint8_t(level * 255 / (cube_levels - 1)); }
int nearest_level(uint8_t value) { return (value * (cube_levels - 1) + 127) / 255; }

std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

const char* class_name(int c)
{
    switch (c) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
    }
}

// Whether an X request tried under it failed.
bool request_failed = false;
int note_failure(Display*, XErrorEvent*)
{
    request_failed = true;
    return 0;
}

// The kits' format whose bytes are the image's pixels, if any.
color_space kits_format_of(const XImage& image, const Visual& visual)
{
    struct Format {
        int bits_per_pixel;
        unsigned long red, green, blue;
        color_space kits;
    };
    // In memory on this little-endian machine, as the kits lay them out.
    constexpr Format formats[] = {
        { 32, 0xff0000, 0xff00, 0xff, B_RGB32 },
        { 16, 0xf800, 0x7e0, 0x1f, B_RGB16 },
        { 16, 0x7c00, 0x3e0, 0x1f, B_RGB15 },
    };
    // A DirectColor visual's colormap is taken to be the ramps it starts
    // with, as for the conversion.
    const bool channels = visual.c_class == TrueColor || visual.c_class == DirectColor;
    if (!channels || image.byte_order != LSBFirst)
        return B_NO_COLOR_SPACE;
    for (const Format& f : formats) {
        if (image.bits_per_pixel == f.bits_per_pixel && visual.red_mask == f.red && visual.green_mask == f.green
            && visual.blue_mask == f.blue)
            return f.kits;
    }
    return B_NO_COLOR_SPACE;
}

// The columns of an image as wide as `image` whose rows do not alias in the
// caches (see row_stride.h): its own where they do not.
unsigned padded_columns(const XImage& image)
{
    if (image.bits_per_pixel % CHAR_BIT != 0)
        return unsigned(image.width);
    const int32 pixel = image.bits_per_pixel / CHAR_BIT;
    if (image.bytes_per_line != image.width * pixel)
        return unsigned(image.width);
    return unsigned(unaliased_stride(image.width, pixel) / pixel);
}

} // namespace

VisualPixels VisualPixels::true_colour(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    VisualPixels v;
    v.fChannels = { channel(red_mask), channel(green_mask), channel(blue_mask) };
    return v;
}

VisualPixels VisualPixels::colour_cube(const std::array<uint32_t, 216>& cells)
{
    VisualPixels v;
    v.fCube = true;
    v.fCells = cells;
    return v;
}

void VisualPixels::cube_colour(int i, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    *red = level_value(i / (cube_levels * cube_levels));
    *green = level_value(i / cube_levels % cube_levels);
    *blue = level_value(i % cube_levels);
}

int VisualPixels::cube_index(uint8_t red, uint8_t green, uint8_t blue)
{
    return (nearest_level(red) * cube_levels + nearest_level(green)) * cube_levels + nearest_level(blue);
}

VisualPixels::Channel VisualPixels::channel(uint32_t mask)
{
    if (mask == 0)
        return {};
    const int shift = std::countr_zero(mask);
    return { shift, std::countr_one(mask >> shift) };
}

// The 8-bit value in `c`'s width: its top bits, or repeated to fill more
// than 8, so that 0xff is the channel's full value.
uint32_t VisualPixels::scaled(uint32_t value, const Channel& c)
{
    if (c.bits == 0)
        return 0;
    uint32_t v = c.bits <= 8 ? value >> (8 - c.bits) : 0;
    for (int filled = 0; c.bits > 8 && filled < c.bits; filled += 8) {
        const int room = c.bits - filled;
        v |= room >= 8 ? value << (room - 8) : value >> (8 - room);
    }
    return v << c.shift;
}

uint32_t VisualPixels::pixel(uint32_t xrgb) const
{
    const uint8_t r = uint8_t(xrgb >> 16);
    const uint8_t g = uint8_t(xrgb >> 8);
    const uint8_t b = uint8_t(xrgb);
    if (fCube)
        return fCells[size_t(cube_index(r, g, b))];
    return scaled(r, fChannels[0]) | scaled(g, fChannels[1]) | scaled(b, fChannels[2]);
}

struct XImageDisplay::Image {
    XImage* image = nullptr;
    XShmSegmentInfo shm {};
    bool attached = false;
};

XImageDisplay::XImageDisplay(unsigned long window, const AccessChoice& access)
    : fX(XOpenDisplay(nullptr)), fWindow(window), fDisplay(1, 1, B_RGB32)
{
    Display* d = x_of(fX);
    if (d == nullptr)
        throw std::runtime_error("cannot open the X display to draw on the window");
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a) == 0) {
        XCloseDisplay(d);
        throw std::runtime_error("the window " + hex(window) + " went before it could be drawn on");
    }
    fAccess = access.at(a.width, a.height);
    fPacks = access.packs(a.width, a.height);
    fVisual = a.visual;
    fDepth = a.depth;
    fColormap = a.colormap;
    const int visual_class = a.visual->c_class;
    if (visual_class == TrueColor || visual_class == DirectColor) {
        fPixels = VisualPixels::true_colour(uint32_t(a.visual->red_mask), uint32_t(a.visual->green_mask),
            uint32_t(a.visual->blue_mask));
    } else {
        // The nearest colour the colormap has where a cell cannot be had.
        std::array<uint32_t, cube_size> cells {};
        std::array<bool, cube_size> got {};
        for (int i = 0; i < cube_size; i++) {
            uint8_t r, g, b;
            VisualPixels::cube_colour(i, &r, &g, &b);
            XColor c {};
            c.red = uint16_t(r * 257);
            c.green = uint16_t(g * 257);
            c.blue = uint16_t(b * 257);
            c.flags = DoRed | DoGreen | DoBlue;
            got[size_t(i)] = XAllocColor(d, fColormap, &c) != 0;
            if (got[size_t(i)]) {
                cells[size_t(i)] = uint32_t(c.pixel);
                fAllocated.push_back(c.pixel);
            }
        }
        if (fAllocated.empty()) {
            XCloseDisplay(d);
            throw std::runtime_error("no colour can be allocated for the window " + hex(window) + " (depth "
                + std::to_string(a.depth) + ", " + class_name(visual_class) + " visual "
                + hex(XVisualIDFromVisual(a.visual)) + ")");
        }
        for (int i = 0; i < cube_size; i++) {
            if (got[size_t(i)])
                continue;
            uint8_t r, g, b;
            VisualPixels::cube_colour(i, &r, &g, &b);
            int best = INT_MAX;
            for (int j = 0; j < cube_size; j++) {
                if (!got[size_t(j)])
                    continue;
                uint8_t r2, g2, b2;
                VisualPixels::cube_colour(j, &r2, &g2, &b2);
                const int distance = (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
                if (distance < best) {
                    best = distance;
                    cells[size_t(i)] = cells[size_t(j)];
                }
            }
        }
        fPixels = VisualPixels::colour_cube(cells);
    }
    fGc = XCreateGC(d, window, 0, nullptr);
    fShm = XShmQueryExtension(d) != 0;
    // Through the view only, the painters mark what they draw on and nothing
    // need be compared.
    if (fAccess == FrameBufferAccess::view_only)
        fDisplay.TrackDrawing(view_tile_width, view_tile_height);
    make_image(a.width, a.height);
}

XImageDisplay::~XImageDisplay()
{
    Display* d = x_of(fX);
    free_image();
    if (!fAllocated.empty())
        XFreeColors(d, fColormap, fAllocated.data(), int(fAllocated.size()), 0);
    XFreeGC(d, static_cast<GC>(fGc));
    XCloseDisplay(d);
}

void XImageDisplay::make_image(int width, int height)
{
    Display* d = x_of(fX);
    Visual* visual = static_cast<Visual*>(fVisual);
    auto image = std::make_unique<Image>();
    if (fShm) {
        const auto create = [&](unsigned columns) {
            return XShmCreateImage(d, visual, unsigned(fDepth), ZPixmap, nullptr, &image->shm, columns,
                unsigned(height));
        };
        image->image = create(unsigned(width));
        // Only the window's columns are ever put.
        if (image->image != nullptr && padded_columns(*image->image) != unsigned(width)) {
            const unsigned columns = padded_columns(*image->image);
            XDestroyImage(image->image);
            image->image = create(columns);
        }
        if (image->image != nullptr) {
            image->shm.shmid = shmget(IPC_PRIVATE, size_t(image->image->bytes_per_line) * size_t(height),
                IPC_CREAT | 0600);
            void* memory = image->shm.shmid >= 0 ? shmat(image->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (memory != reinterpret_cast<void*>(-1)) {
                image->shm.shmaddr = image->image->data = static_cast<char*>(memory);
                image->shm.readOnly = False;
                // A server on another machine refuses the segment.
                XSync(d, False);
                request_failed = false;
                XErrorHandler before = XSetErrorHandler(note_failure);
                XShmAttach(d, &image->shm);
                XSync(d, False);
                XSetErrorHandler(before);
                image->attached = !request_failed;
            }
            if (image->shm.shmid >= 0)
                shmctl(image->shm.shmid, IPC_RMID, nullptr);
            if (!image->attached) {
                if (image->image->data != nullptr)
                    shmdt(image->image->data);
                image->image->data = nullptr;
                XDestroyImage(image->image);
                image->image = nullptr;
                fShm = false;
            }
        } else {
            fShm = false;
        }
    }
    if (image->image == nullptr) {
        const auto create = [&](unsigned columns) {
            return XCreateImage(d, visual, unsigned(fDepth), ZPixmap, 0, nullptr, columns, unsigned(height), 32, 0);
        };
        image->image = create(unsigned(width));
        if (image->image != nullptr && padded_columns(*image->image) != unsigned(width)) {
            const unsigned columns = padded_columns(*image->image);
            XDestroyImage(image->image);
            image->image = create(columns);
        }
        if (image->image == nullptr)
            throw std::runtime_error("cannot make an image for the window " + hex(fWindow));
        image->image->data = static_cast<char*>(std::calloc(size_t(image->image->bytes_per_line), size_t(height)));
        if (image->image->data == nullptr) {
            XDestroyImage(image->image);
            throw std::bad_alloc();
        }
    }
    fImage = image.release();
    XImage* made = fImage->image;
    fFormat = kits_format_of(*made, *visual);
    // Drawn directly, the saver writes the image itself, and the tiles that
    // changed are found in it; through the view with many blocks too. With
    // few, or in a format of the host's, it draws on a screen of the host's,
    // and what changed is copied into the image packed, each area's rows one
    // after the other: the X server then reads the image in long runs, not a
    // row of a few hundred bytes on each page.
    fIntoImage = fFormat != B_NO_COLOR_SPACE && (fAccess == FrameBufferAccess::direct || !fPacks);
    if (fIntoImage) {
        fDisplay.SetPixels(emulation::FrameBuffer::Wrap(width, height, fFormat, made->bytes_per_line,
            reinterpret_cast<uint8*>(made->data)));
    } else {
        const color_space format = fFormat != B_NO_COLOR_SPACE ? fFormat : B_RGB32;
        const int32 stride = unaliased_stride(width, emulation::pixel_size(format));
        ScreenMemory screen(size_t(stride) * size_t(height));
        fDisplay.SetPixels(emulation::FrameBuffer::Wrap(width, height, format, stride, screen.data()));
        fScreen = std::move(screen);
    }
    // New memory, perhaps at the old address, all zero.
    fChanges.replaced();
    if (fDisplay.Drawn() != nullptr)
        fDisplay.Drawn()->SetBlank();
    fLastOverlay.reset();
}

void XImageDisplay::free_image()
{
    if (fImage == nullptr)
        return;
    Display* d = x_of(fX);
    if (fImage->attached) {
        // Taken after every put before it.
        XShmDetach(d, &fImage->shm);
        XSync(d, False);
        fPending.reset();
        shmdt(fImage->shm.shmaddr);
        fImage->image->data = nullptr;
    }
    XDestroyImage(fImage->image);
    delete fImage;
    fImage = nullptr;
}

void XImageDisplay::follow_resize(SaverRunner& runner, int width, int height)
{
    runner.pixels_leaving();
    free_image();
    make_image(width, height);
    runner.pixels_arrived();
}

void XImageDisplay::wait_until_read()
{
    if (!fPending)
        return;
    Display* d = x_of(fX);
    // Whatever the server sends about the put, its completion or an error
    // (the window went), tells the put's number as processed.
    while (LastKnownRequestProcessed(d) < *fPending) {
        if (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            continue;
        }
        if (LastKnownRequestProcessed(d) >= *fPending)
            break;
        pollfd p { ConnectionNumber(d), POLLIN, 0 };
        poll(&p, 1, -1);
    }
    // Nothing else is asked for on this connection.
    while (QLength(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
    }
    fPending.reset();
}

void XImageDisplay::before_drawing()
{
    if (fIntoImage)
        wait_until_read();
}

void XImageDisplay::present_all_next()
{
    fChanges.forget();
    if (fDisplay.Drawn() != nullptr)
        fDisplay.Drawn()->MarkAll();
}

std::vector<clipping_rect> XImageDisplay::areas_to_present(std::optional<rgb_color>* fill)
{
    if (fDisplay.Drawn() != nullptr) {
        *fill = fDisplay.Drawn()->TakeFill();
        return fDisplay.Drawn()->Take(bridged_tiles);
    }
    return fChanges.collect(fDisplay.Pixels());
}

unsigned long XImageDisplay::pixel_of(rgb_color c) const
{
    // The colour as the screen holds it: a 16-bit screen keeps fewer bits.
    const color_space format = fDisplay.Pixels().Format();
    uint8 bytes[4] {};
    emulation::encode_pixel(format, c, bytes);
    const rgb_color held = emulation::decode_pixel(format, bytes);
    return fPixels->pixel(uint32_t(held.red) << 16 | uint32_t(held.green) << 8 | held.blue);
}

void XImageDisplay::convert(const emulation::FrameBuffer& from, int32 from_x, int32 from_y, void* to,
    const clipping_rect& area)
{
    XImage* image = static_cast<XImage*>(to);
    const bool native = image->byte_order == LSBFirst;
    for (int32 y = area.top; y <= area.bottom; y++) {
        const uint8* source = from.RowAt(from_y + y - area.top) + int64(from_x) * 4;
        char* row = image->data + int64(y) * image->bytes_per_line;
        for (int32 x = area.left; x <= area.right; x++, source += 4) {
            uint32_t xrgb;
            std::memcpy(&xrgb, source, 4);
            const uint32_t p = fPixels->pixel(xrgb);
            if (native && image->bits_per_pixel == 32) {
                std::memcpy(row + int64(x) * 4, &p, 4);
            } else if (native && image->bits_per_pixel == 16) {
                const uint16_t p16 = uint16_t(p);
                std::memcpy(row + int64(x) * 2, &p16, 2);
            } else if (image->bits_per_pixel == 8) {
                row[x] = char(p);
            } else {
                XPutPixel(image, x, y, p);
            }
        }
    }
}

// The overlay goes in an image of its own, copied into the request as it is
// put, so that it never lands in the saver's pixels.
void XImageDisplay::put_overlay(const WindowDisplay::Overlay& overlay)
{
    if (overlay.image == nullptr)
        return;
    const emulation::FrameBuffer& image = *overlay.image;
    const emulation::FrameBuffer& screen = fDisplay.Pixels();
    const clipping_rect r { std::max(overlay.left, 0), std::max(overlay.top, 0),
        std::min(overlay.left + image.Width(), screen.Width()) - 1,
        std::min(overlay.top + image.Height(), screen.Height()) - 1 };
    if (r.left > r.right || r.top > r.bottom)
        return;
    Display* d = x_of(fX);
    const unsigned width = unsigned(r.right - r.left + 1);
    const unsigned height = unsigned(r.bottom - r.top + 1);
    XImage* put = XCreateImage(d, static_cast<Visual*>(fVisual), unsigned(fDepth), ZPixmap, 0, nullptr, width, height,
        32, 0);
    if (put == nullptr)
        return;
    fOverlayPixels.resize(size_t(put->bytes_per_line) * height);
    put->data = fOverlayPixels.data();
    convert(image, r.left - overlay.left, r.top - overlay.top, put,
        clipping_rect { 0, 0, int32(width) - 1, int32(height) - 1 });
    XPutImage(d, fWindow, static_cast<GC>(fGc), put, 0, 0, r.left, r.top, width, height);
    put->data = nullptr;
    XDestroyImage(put);
    fLastOverlay = r;
}

// An image of `width` x `height` pixels of `image`'s kind at `data`, rows
// one after the other: what a packed area is put from.
XImage XImageDisplay::packed(const XImage& image, int32 width, int32 height, char* data)
{
    XImage sub = image;
    sub.width = width;
    sub.height = height;
    sub.bytes_per_line = (width * image.bits_per_pixel + image.bitmap_pad - 1) / image.bitmap_pad
        * (image.bitmap_pad / CHAR_BIT);
    sub.data = data;
    return sub;
}

void XImageDisplay::present(const WindowDisplay::Overlay& overlay)
{
    std::optional<rgb_color> fill;
    std::vector<clipping_rect> areas = areas_to_present(&fill);
    // Where the overlay was shows the saver's pixels again.
    if (fLastOverlay)
        areas.push_back(*fLastOverlay);
    fLastOverlay.reset();
    Display* d = x_of(fX);
    GC gc = static_cast<GC>(fGc);
    const emulation::FrameBuffer& screen = fDisplay.Pixels();
    if (fill) {
        XSetForeground(d, gc, pixel_of(*fill));
        XFillRectangle(d, fWindow, gc, 0, 0, unsigned(screen.Width()), unsigned(screen.Height()));
    }
    XImage* image = fImage->image;
    if (fIntoImage) {
        for (size_t i = 0; i < areas.size(); i++) {
            const clipping_rect& r = areas[i];
            const auto width = unsigned(r.right - r.left + 1);
            const auto height = unsigned(r.bottom - r.top + 1);
            if (!fImage->attached) {
                // Copied into the request: nothing to wait for.
                XPutImage(d, fWindow, gc, image, r.left, r.top, r.left, r.top, width, height);
                continue;
            }
            const bool last = i + 1 == areas.size();
            XShmPutImage(d, fWindow, gc, image, r.left, r.top, r.left, r.top, width, height, last ? True : False);
            if (last)
                fPending = NextRequest(d) - 1;
        }
    } else {
        // The last frame's put was long ago, a tick: this seldom waits.
        wait_until_read();
        const size_t room = size_t(image->bytes_per_line) * size_t(image->height);
        const bool native = fFormat != B_NO_COLOR_SPACE;
        size_t at = 0;
        for (size_t i = 0; i < areas.size(); i++) {
            const clipping_rect& r = areas[i];
            const int32 width = r.right - r.left + 1;
            const int32 height = r.bottom - r.top + 1;
            XImage area = packed(*image, width, height, nullptr);
            const size_t bytes = size_t(area.bytes_per_line) * size_t(height);
            if (at + bytes > room) {
                // More than the image holds (the overlay's place as well as
                // every tile): what was put so far is read first.
                XSync(d, False);
                fPending.reset();
                at = 0;
            }
            area.data = image->data + at;
            if (native) {
                const size_t row = size_t(width) * size_t(screen.PixelSize());
                for (int32 y = 0; y < height; y++)
                    std::memcpy(area.data + size_t(y) * size_t(area.bytes_per_line),
                        screen.RowAt(r.top + y) + int64(r.left) * screen.PixelSize(), row);
            } else {
                convert(screen, r.left, r.top, &area, clipping_rect { 0, 0, width - 1, height - 1 });
            }
            // Each area starts a cache line of its own.
            at = (at + bytes + row_cache_line - 1) / row_cache_line * row_cache_line;
            if (!fImage->attached) {
                XPutImage(d, fWindow, gc, &area, 0, 0, r.left, r.top, unsigned(width), unsigned(height));
                at = 0;
                continue;
            }
            const bool last = i + 1 == areas.size();
            XShmPutImage(d, fWindow, gc, &area, 0, 0, r.left, r.top, unsigned(width), unsigned(height),
                last ? True : False);
            if (last)
                fPending = NextRequest(d) - 1;
        }
    }
    put_overlay(overlay);
    XFlush(d);
}
