/*
 * Carries a saver's picture into a window. take_surface() settles whether the display wraps the
 * window's own pixels or has a screen of its own; present() then gathers the changed areas,
 * converts them if the screen is separate, lays the overlay on top, shows the areas and puts back
 * what the overlay covered. follow_resize() exchanges the surface between two frames and makes the
 * change tracking start afresh with it.
 */
#include "display/window_display.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "display/row_stride.h"
#include "emulation/pixel_codec.h"

namespace {

// When most of a view's frame changed, one whole area costs the server less
// than its many tiles.
constexpr int64 busy_share_numerator = 1;
constexpr int64 busy_share_denominator = 2;

// The right and bottom edges of a clipping_rect belong to it: 0 to 63 is 64 pixels wide.
WindowArea window_area(const clipping_rect& r)
{
    return WindowArea { r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1 };
}

int64 area_of(const clipping_rect& r) { return int64(r.right - r.left + 1) * (r.bottom - r.top + 1); }

} // namespace

void WindowPixels::convert(const uint8* from, color_space from_format, int32 from_bpr, int32 x, int32 y, int32 width,
    int32 height)
{
    // The rows below are copied byte for byte, which gives the right colours only between equal
    // formats.
    if (from_format != fLayout.format)
        throw std::logic_error("window pixels of the kits' own format converted from another");
    const size_t row_bytes = size_t(width) * size_t(fLayout.bytes_per_pixel);
    for (int32 row = 0; row < height; row++)
        std::memcpy(fLayout.bits + int64(y + row) * fLayout.pitch + int64(x) * fLayout.bytes_per_pixel,
            from + int64(row) * from_bpr, row_bytes);
}

// take_surface() runs while the members are still being initialised: it reads fChoice and fPixels
// and sets fAccess and fIntoWindow. These four must stay declared before fDisplay, or it would use
// members not yet built, or have its results overwritten by their initialisers.
WindowDisplay::WindowDisplay(std::unique_ptr<WindowPixels> pixels, const AccessChoice& access)
    : fChoice(access), fPixels(std::move(pixels)), fDisplay(take_surface())
{
    fDisplay.TrackDrawing(ChangedTiles::tile_width, ChangedTiles::tile_height);
}

emulation::FrameBuffer WindowDisplay::take_surface()
{
    const WindowPixels::Layout& w = fPixels->take();
    const color_space window_format = w.format;
    if (!fAccess)
        fAccess = fChoice.at(w.width, w.height);
    // Through the view too: copying the filled tiles from a screen of the
    // host's cost more than the fills themselves.
    fIntoWindow = window_format != B_NO_COLOR_SPACE;
    if (fIntoWindow)
        return emulation::FrameBuffer::Wrap(w.width, w.height, window_format, w.pitch, w.bits);
    // A row of 1024 pixels is 4096 bytes here and gets a stride of 4160.
    return emulation::FrameBuffer(w.width, w.height, B_RGB32,
        unaliased_stride(w.width, emulation::pixel_size(B_RGB32)));
}

uint8* WindowDisplay::surface_at(int32 x, int32 y) const
{
    const WindowPixels::Layout& w = fPixels->layout();
    return w.bits + int64(y) * w.pitch + int64(x) * w.bytes_per_pixel;
}

bool WindowDisplay::size_changed() const
{
    int32 width;
    int32 height;
    fPixels->wanted_size(&width, &height);
    return width != fDisplay.Pixels().Width() || height != fDisplay.Pixels().Height();
}

void WindowDisplay::follow_resize(SaverRunner* runner)
{
    if (runner != nullptr)
        runner->pixels_leaving();
    // At the same size the picture stays: the saver draws only what moves.
    std::optional<emulation::FrameBuffer> kept;
    if (!size_changed()) {
        // Copied before take_surface(), as the display may wrap the window's old pixels, which do
        // not outlast the taking of new ones.
        kept = emulation::FrameBuffer::CopyOf(fDisplay.Pixels());
    }
    emulation::FrameBuffer taken = take_surface();
    // The window may have changed again since size_changed() was asked, so the copy goes back only
    // if the pixels really taken match it. It goes row by row because the strides can differ.
    if (kept && kept->Width() == taken.Width() && kept->Height() == taken.Height()
        && kept->Format() == taken.Format()) {
        const size_t row_bytes = size_t(taken.Width()) * emulation::pixel_size(taken.Format());
        for (int32 y = 0; y < taken.Height(); y++)
            std::memcpy(taken.RowAt(y), kept->RowAt(y), row_bytes);
    }
    fDisplay.SetPixels(std::move(taken));
    // The new surface shows nothing yet, and its memory is new.
    fChanges.replaced();
    // The old place may lie outside the new surface, and present() would send it once more.
    fLastOverlay.reset();
    if (runner != nullptr)
        runner->pixels_arrived();
}

void WindowDisplay::convert_into_window(const clipping_rect& r)
{
    const emulation::FrameBuffer& screen = fDisplay.Pixels();
    const uint8* from = screen.RowAt(r.top) + int64(r.left) * emulation::pixel_size(screen.Format());
    fPixels->convert(from, screen.Format(), screen.BytesPerRow(), r.left, r.top, r.right - r.left + 1,
        r.bottom - r.top + 1);
}

bool WindowDisplay::place_overlay(const Overlay& overlay, clipping_rect* area)
{
    if (overlay.image == nullptr)
        return false;
    const emulation::FrameBuffer& image = *overlay.image;
    const WindowPixels::Layout& w = fPixels->layout();
    // Cut to the window: an image 112 wide at left 8 in a window 100 wide covers columns 8 to 99.
    const clipping_rect r { std::max(overlay.left, 0), std::max(overlay.top, 0),
        std::min(overlay.left + image.Width(), w.width) - 1, std::min(overlay.top + image.Height(), w.height) - 1 };
    // Nothing of the image falls inside the window.
    if (r.left > r.right || r.top > r.bottom)
        return false;
    // What lies under it goes back once it is on screen.
    const size_t row_bytes = size_t(r.right - r.left + 1) * w.bytes_per_pixel;
    // The rows are packed without the surface's pitch; present() reads them back by the same
    // row_bytes.
    fUnderOverlay.resize(row_bytes * size_t(r.bottom - r.top + 1));
    for (int32 y = r.top; y <= r.bottom; y++)
        std::memcpy(&fUnderOverlay[row_bytes * size_t(y - r.top)], surface_at(r.left, y), row_bytes);
    // Skips what was cut off at the left and top: with the overlay at left -10, the first column
    // taken is the image's 10.
    const uint8* from = image.RowAt(r.top - overlay.top)
        + int64(r.left - overlay.left) * emulation::pixel_size(image.Format());
    fPixels->convert(from, image.Format(), image.BytesPerRow(), r.left, r.top, r.right - r.left + 1,
        r.bottom - r.top + 1);
    *area = r;
    return true;
}

bool WindowDisplay::mostly(const std::vector<clipping_rect>& areas) const
{
    int64 area = 0;
    for (const clipping_rect& r : areas)
        area += area_of(r);
    // Multiplied out to avoid a division that rounds. In a window of 1024 x 768, 393216 pixels are
    // exactly half and not yet most of it; one more is.
    return area * busy_share_denominator > area_of(fWholeArea[0]) * busy_share_numerator;
}

const std::vector<clipping_rect>& WindowDisplay::areas_to_present()
{
    const emulation::FrameBuffer& pixels = fDisplay.Pixels();
    // Set before anything else, since mostly() measures against it.
    fWholeArea.assign(1, clipping_rect { 0, 0, pixels.Width() - 1, pixels.Height() - 1 });
    if (fWhole)
        return fWholeArea;
    // Only views draw with no direct access: their painters marked where,
    // and nothing need be compared.
    if (*fAccess == FrameBufferAccess::view_only || !fIntoWindow) {
        const std::vector<clipping_rect>& drawn = fDisplay.Drawn()->Take();
        return mostly(drawn) ? fWholeArea : drawn;
    }
    // While most of it changes, the whole frame, unread.
    return fChanges.collect(pixels);
}

void WindowDisplay::present(const Overlay& overlay)
{
    fPresented = 0;
    // What is not sent now is sent with the next frame the window wants.
    if (fPixels->lost() || !fPixels->wants_frame())
        return;
    std::vector<WindowArea> rects;
    for (const clipping_rect& r : areas_to_present()) {
        if (!fIntoWindow)
            convert_into_window(r);
        rects.push_back(window_area(r));
        fPresented += area_of(r);
    }
    // Where the overlay was shows the saver's pixels again unless covered anew.
    if (fLastOverlay) {
        // Needs no conversion: the last present() put the pixels under the overlay back into the
        // window's memory, and those changed since were converted above.
        rects.push_back(window_area(*fLastOverlay));
        fPresented += area_of(*fLastOverlay);
    }
    clipping_rect placed;
    // Placed after the conversion, so that the pixels it saves are this frame's; saved earlier,
    // they would bring back the frame before.
    const bool overlaid = place_overlay(overlay, &placed);
    if (overlaid) {
        rects.push_back(window_area(placed));
        fPresented += area_of(placed);
        fLastOverlay = placed;
    } else {
        fLastOverlay.reset();
    }
    if (!rects.empty())
        fPixels->show(rects);
    // Only after show(), which has to find the overlay in the pixels. Left there, it would count
    // as the saver's own drawing at the next comparison, and the saver would draw on top of it.
    if (overlaid) {
        const size_t row_bytes = size_t(placed.right - placed.left + 1) * fPixels->layout().bytes_per_pixel;
        for (int32 y = placed.top; y <= placed.bottom; y++)
            std::memcpy(surface_at(placed.left, y), &fUnderOverlay[row_bytes * size_t(y - placed.top)], row_bytes);
    }
}
