/*
 * Opens a toplevel for a settings window on a Wayland connection of its own and passes pixels one
 * way and input the other. The constructor measures the window, fits that size to the output's
 * scale and makes shared-memory pixels of the unfitted size, which fScale presents as the fitted
 * one just before each commit. take_input() dispatches the connection, turns event positions back
 * into the window's pixels and posts them as messages.
 */
#include "wayland/wayland_config_window.h"

#include <memory>
#include <utility>

#include <AppDefs.h>

#include "configure/kits_input.h"
#include "wayland/wayland_pixels.h"

namespace {

// Width() is right minus left, one less than the pixels covered: bounds from 0 to 639 give 639, so
// 640 here.
int32 width_of(const ConfigWindow& window) { return int32(window.Bounds().Width()) + 1; }
int32 height_of(const ConfigWindow& window) { return int32(window.Bounds().Height()) + 1; }

int32 fitted(const WaylandScale& scale, const ConfigWindow& window, bool wide)
{
    int32 width;
    int32 height;
    fitted_window_size(scale, width_of(window), height_of(window), &width, &height);
    return wide ? width : height;
}

// A position in the window's units as one in the settings window's pixels.
int32 in_pixels(int32 at, int32 pixels, int32 units) { return int32(int64_t(at) * pixels / units); }

} // namespace

// Members are initialised in the header's order, which matters here: fScale must exist before
// fitted() reads it, and the fitted size before fToplevel asks for it.
WaylandConfigWindow::WaylandConfigWindow(ConfigWindow& window)
    : ConfigOutput(window), fWidth(width_of(window)), fHeight(height_of(window)),
      fFittedWidth(fitted(fScale, window, true)), fFittedHeight(fitted(fScale, window, false)),
      fToplevel(fClient, WaylandToplevel::Options { window.Title(), fFittedWidth, fFittedHeight, false, false })
{
    fScale.track(fToplevel.surface());
    // The window's own pixels. The preview's saver is never told of them: it
    // draws through its view only.
    auto pixels = std::make_unique<WaylandPixels>(fClient.display(), fToplevel.surface(),
        [this](int32* width, int32* height) {
            *width = fWidth;
            *height = fHeight;
        });
    pixels->before_commit(
        [this](int32 width, int32 height) { fScale.present_as(width, height, fFittedWidth, fFittedHeight); });
    fPixels.emplace(std::move(pixels), FrameBufferAccess::direct);
    // The kits' window has one size, whatever a tiling desktop gives it.
    fPixels->keep_size();
}

void WaylandConfigWindow::take_input()
{
    fClient.dispatch();
    fClient.set_pointer_scale(pointer_scale(fScale));
    for (InputEvent e : fClient.take_input()) {
        // A window of 800 pixels shown 400 units wide turns x 100 into 100 * 800 / 400 = 200.
        e.x = in_pixels(e.x, fWidth, fFittedWidth);
        e.y = in_pixels(e.y, fHeight, fFittedHeight);
        if (const std::optional<BMessage> input = kits_input(e))
            fWindow.PostMessage(&*input);
    }
    // The flag keeps a request that stays set from posting a second quit.
    if (fToplevel.close_requested() && !fQuitPosted) {
        fWindow.PostMessage(B_QUIT_REQUESTED);
        fQuitPosted = true;
    }
    if (fPixels->pixels_lost())
        fPixels->follow_resize(nullptr);
}

void WaylandConfigWindow::present() { fPixels->present(WindowDisplay::Overlay { nullptr, 0, 0 }); }
