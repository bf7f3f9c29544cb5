/*
 * Draws the saver's 32-bit frames on an X window by converting them to the window's own pixel
 * format. The constructor opens a connection of its own, reads the window's visual and builds the
 * pixel mapping, from channel masks or from a 6 x 6 x 6 colour cube; make_image() then gets an
 * XImage, shared with the server where that works. Each present() converts the changed areas and
 * the overlay into that image, puts them on the window and waits for the server. A resize replaces
 * the image and the saver's frame buffer together.
 */
#include "displays/x_image_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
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

namespace {

constexpr int cube_levels = 6;
constexpr int cube_size = cube_levels * cube_levels * cube_levels;

Display* x_of(void* d) { return static_cast<Display*>(d); }

uint8_t level_value(int level) { return uint8_t(level * 255 / (cube_levels - 1)); }
// Rounds to the nearest of six levels, which lie 51 apart: 25 gives (125 + 127) / 255 = 0, and 26
// gives (130 + 127) / 255 = 1.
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
// Takes the place of Xlib's default handler, which would end the process. Xlib ignores the value
// returned.
int note_failure(Display*, XErrorEvent*)
{
    request_failed = true;
    return 0;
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

// Undoes cube_colour() for the cube's own colours, red counting most: (255, 51, 0) has the levels
// 5, 1 and 0, and so the index (5 * 6 + 1) * 6 + 0 = 186.
int VisualPixels::cube_index(uint8_t red, uint8_t green, uint8_t blue)
{
    return (nearest_level(red) * cube_levels + nearest_level(green)) * cube_levels + nearest_level(blue);
}

VisualPixels::Channel VisualPixels::channel(uint32_t mask)
{
    // An empty mask would give a shift of 32, which is undefined for a 32-bit value. A channel of
    // no bits makes scaled() return 0.
    if (mask == 0)
        return {};
    // The mask's set bits are taken to be adjacent: 0xf800 gives shift 11 and 5 bits.
    const int shift = std::countr_zero(mask);
    return { shift, std::countr_one(mask >> shift) };
}

// The 8-bit value in `c`'s width: its top bits, or repeated to fill more
// than 8, so that 0xff is the channel's full value.
uint32_t VisualPixels::scaled(uint32_t value, const Channel& c)
{
    if (c.bits == 0)
        return 0;
    // With 5 bits, 0xff becomes 0xff >> 3 = 31. With 10 bits the loop runs twice: value << 2 fills
    // the top eight, value >> 6 the two left over, so 0xff gives 0x3fc | 3 = 0x3ff.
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

XImageDisplay::XImageDisplay(unsigned long window)
    : fX(XOpenDisplay(nullptr)), fWindow(window), fDisplay(1, 1, B_RGB32)
{
    Display* d = x_of(fX);
    if (d == nullptr)
        throw std::runtime_error("cannot open the X display to draw on the window");
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a) == 0) {
        // No destructor runs for a constructor that throws, so the connection is closed by hand.
        XCloseDisplay(d);
        throw std::runtime_error("the window " + hex(window) + " went before it could be drawn on");
    }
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
        // Which cells have a colour of their own; the second pass borrows only from these, never
        // from a cell that was itself filled in.
        std::array<bool, cube_size> got {};
        for (int i = 0; i < cube_size; i++) {
            uint8_t r, g, b;
            VisualPixels::cube_colour(i, &r, &g, &b);
            XColor c {};
            // X takes 16-bit components. Multiplying by 257 repeats the byte, so 0xff becomes
            // 0xffff and full intensity stays full.
            c.red = uint16_t(r * 257);
            c.green = uint16_t(g * 257);
            c.blue = uint16_t(b * 257);
            c.flags = DoRed | DoGreen | DoBlue;
            got[size_t(i)] = XAllocColor(d, fColormap, &c) != 0;
            if (got[size_t(i)]) {
                cells[size_t(i)] = uint32_t(c.pixel);
                // One entry per successful call, even where two cells get the same pixel, so that
                // the destructor gives back as many allocations as were made.
                fAllocated.push_back(c.pixel);
            }
        }
        if (fAllocated.empty()) {
            XCloseDisplay(d);
            throw std::runtime_error("no colour can be allocated for the window " + hex(window) + " (depth "
                + std::to_string(a.depth) + ", " + class_name(visual_class) + " visual "
                + hex(XVisualIDFromVisual(a.visual)) + ")");
        }
        // Each cell without a colour takes the pixel of the allocated cell at the least squared
        // RGB distance. The check above guarantees that there is one; on a tie the lower index
        // stays.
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
    // Says only that the server has the extension. Whether it can attach a segment of this host
    // shows in make_image().
    fShm = XShmQueryExtension(d) != 0;
    make_image(a.width, a.height);
}

// The connection closes last, because the image, the colours and the graphics context are all
// given back through it.
XImageDisplay::~XImageDisplay()
{
    Display* d = x_of(fX);
    free_image();
    if (!fAllocated.empty())
        XFreeColors(d, fColormap, fAllocated.data(), int(fAllocated.size()), 0);
    XFreeGC(d, static_cast<GC>(fGc));
    XCloseDisplay(d);
}

// Tries shared memory first and otherwise makes an image whose pixels travel over the connection.
// One failure clears fShm, so later resizes go straight to the second way. The caller must have
// freed any earlier image, since fImage is simply overwritten.
void XImageDisplay::make_image(int width, int height)
{
    Display* d = x_of(fX);
    Visual* visual = static_cast<Visual*>(fVisual);
    auto image = std::make_unique<Image>();
    if (fShm) {
        image->image = XShmCreateImage(d, visual, unsigned(fDepth), ZPixmap, nullptr, &image->shm, unsigned(width),
            unsigned(height));
        if (image->image != nullptr) {
            image->shm.shmid = shmget(IPC_PRIVATE, size_t(image->image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
            // shmat() reports failure as the address -1, not as null.
            void* memory = image->shm.shmid >= 0 ? shmat(image->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (memory != reinterpret_cast<void*>(-1)) {
                image->shm.shmaddr = image->image->data = static_cast<char*>(memory);
                image->shm.readOnly = False;
                // A server on another machine refuses the segment.
                XSync(d, False);
                // X errors arrive late. The sync above leaves those of earlier requests to the old
                // handler; the one after XShmAttach() brings in this request's error before the
                // old handler returns. Without it a refusal would go unnoticed here.
                request_failed = false;
                XErrorHandler before = XSetErrorHandler(note_failure);
                XShmAttach(d, &image->shm);
                XSync(d, False);
                XSetErrorHandler(before);
                image->attached = !request_failed;
            }
            // Removal is marked now, when the server has attached or refused. The segment lives on
            // until the last detach, and so does not stay behind if the process dies.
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
        image->image = XCreateImage(d, visual, unsigned(fDepth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height),
            32, 0);
        if (image->image == nullptr)
            throw std::runtime_error("cannot make an image for the window " + hex(fWindow));
        // From the C allocator, because XDestroyImage() frees the data of such an image along with
        // it. Zeroed, so no stray memory can reach the window.
        image->image->data = static_cast<char*>(std::calloc(size_t(image->image->bytes_per_line), size_t(height)));
        if (image->image->data == nullptr) {
            XDestroyImage(image->image);
            throw std::bad_alloc();
        }
    }
    // From here free_image() has to release it.
    fImage = image.release();
    // The saver's buffer is B_RGB32 whatever the window's depth; convert() makes up the
    // difference.
    fDisplay.SetPixels(emulation::FrameBuffer(width, height, B_RGB32));
    // New memory, perhaps at the old address.
    fChanges.replaced();
    // The old overlay's rectangle could lie outside the new size, and the new image holds no
    // overlay to erase.
    fLastOverlay.reset();
}

// Does nothing when no image is held. The server detaches from a shared image first, and the sync
// sees that through before the memory is unmapped here.
void XImageDisplay::free_image()
{
    if (fImage == nullptr)
        return;
    Display* d = x_of(fX);
    if (fImage->attached) {
        XShmDetach(d, &fImage->shm);
        XSync(d, False);
        shmdt(fImage->shm.shmaddr);
        fImage->image->data = nullptr;
    }
    XDestroyImage(fImage->image);
    delete fImage;
    fImage = nullptr;
}

// The two calls to the runner enclose the swap, because make_image() also replaces the frame
// buffer that the saver's pixels are in.
void XImageDisplay::follow_resize(SaverRunner& runner, int width, int height)
{
    runner.pixels_leaving();
    free_image();
    make_image(width, height);
    runner.pixels_arrived();
}

// Fills `to`, its right and bottom edges included, from the pixels of `from` that begin at
// (from_x, from_y). Nothing is clipped here, so callers pass areas that lie inside both.
void XImageDisplay::convert(const emulation::FrameBuffer& from, int32 from_x, int32 from_y, const clipping_rect& to)
{
    XImage* image = fImage->image;
    // The direct 16- and 32-bit copies are for images stored low byte first. Single bytes have no
    // order, and every other layout goes through XPutPixel(), which is slower but knows them all.
    const bool native = image->byte_order == LSBFirst;
    for (int32 y = to.top; y <= to.bottom; y++) {
        const uint8* source = from.RowAt(from_y + y - to.top) + int64(from_x) * 4;
        char* row = image->data + int64(y) * image->bytes_per_line;
        for (int32 x = to.left; x <= to.right; x++, source += 4) {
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

// Both edges belong to the rectangle, hence the + 1: left 0 and right 9 are 10 pixels. The final
// False asks for no completion event, as present() syncs instead.
void XImageDisplay::put(const clipping_rect& r)
{
    Display* d = x_of(fX);
    const unsigned width = unsigned(r.right - r.left + 1);
    const unsigned height = unsigned(r.bottom - r.top + 1);
    if (fImage->attached)
        XShmPutImage(d, fWindow, static_cast<GC>(fGc), fImage->image, r.left, r.top, r.left, r.top, width, height, False);
    else
        XPutImage(d, fWindow, static_cast<GC>(fGc), fImage->image, r.left, r.top, r.left, r.top, width, height);
}

// The overlay is converted after the saver's areas so that it lies on top, and nothing is put
// until all conversion is done, so that no area is sent with the overlay still lacking.
void XImageDisplay::present(const WindowDisplay::Overlay& overlay)
{
    const emulation::FrameBuffer& screen = fDisplay.Pixels();
    std::vector<clipping_rect> areas = fChanges.collect(screen);
    // Where the overlay was shows the saver's pixels again.
    if (fLastOverlay)
        areas.push_back(*fLastOverlay);
    fLastOverlay.reset();
    for (const clipping_rect& r : areas)
        convert(screen, r.left, r.top, r);
    if (overlay.image != nullptr) {
        const emulation::FrameBuffer& image = *overlay.image;
        // Clips the overlay to the screen. One 100 pixels wide at left -10 gives r.left 0 and
        // r.right 89, and convert() starts at its column 10.
        const clipping_rect r { std::max(overlay.left, 0), std::max(overlay.top, 0),
            std::min(overlay.left + image.Width(), screen.Width()) - 1,
            std::min(overlay.top + image.Height(), screen.Height()) - 1 };
        // An overlay wholly off the screen gives an inverted rectangle; it is not drawn and leaves
        // nothing to restore next time.
        if (r.left <= r.right && r.top <= r.bottom) {
            convert(image, r.left - overlay.left, r.top - overlay.top, r);
            areas.push_back(r);
            fLastOverlay = r;
        }
    }
    for (const clipping_rect& r : areas)
        put(r);
    // The image is written again only once the server has read it.
    XSync(x_of(fX), False);
}
