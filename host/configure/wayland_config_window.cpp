#include "configure/wayland_config_window.h"

#include <memory>

#include <AppDefs.h>

#include "configure/kits_input.h"
#include "displays/wayland_pixels.h"

namespace {

WaylandToplevel::Options toplevel_options(const ConfigWindow& window)
{
    const BRect bounds = window.Bounds();
    return WaylandToplevel::Options { window.Title(), int32(bounds.Width()) + 1, int32(bounds.Height()) + 1, false,
        false };
}

} // namespace

WaylandConfigWindow::WaylandConfigWindow(ConfigWindow& window)
    : ConfigOutput(window), fToplevel(fClient, toplevel_options(window))
{
    const WaylandToplevel& toplevel = fToplevel;
    // The window's own pixels. The preview's saver is never told of them: it
    // draws through its view only.
    fPixels.emplace(std::make_unique<WaylandPixels>(fClient.display(), fToplevel.surface(),
                        [&toplevel](int32* width, int32* height) { toplevel.size(width, height); }),
        FrameBufferAccess::direct);
    // The kits' window has one size, whatever a tiling desktop gives it.
    fPixels->keep_size();
}

void WaylandConfigWindow::take_input()
{
    fClient.dispatch();
    for (const InputEvent& e : fClient.take_input()) {
        if (const std::optional<BMessage> input = kits_input(e))
            fWindow.PostMessage(&*input);
    }
    if (fToplevel.close_requested() && !fQuitPosted) {
        fWindow.PostMessage(B_QUIT_REQUESTED);
        fQuitPosted = true;
    }
    if (fPixels->pixels_lost())
        fPixels->follow_resize(nullptr);
}

void WaylandConfigWindow::present() { fPixels->present(WindowDisplay::Overlay { nullptr, 0, 0 }); }
