#include "wayland/wayland_run_window.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "wayland/wayland_pixels.h"

namespace {

constexpr const char* window_title = "Moteswarm";
WaylandToplevel::Options toplevel_options(WaylandClient& client, const WindowOptions& o)
{
    // A screen saver shows no pointer.
    if (o.fullscreen)
        client.hide_pointer();
    return WaylandToplevel::Options { window_title, o.width, o.height, o.fullscreen, true };
}

} // namespace

WaylandRunWindow::WaylandRunWindow(const WindowOptions& options)
    : fScreen(options.fullscreen ? options.screen : std::string()),
      fQuit(options.fullscreen ? QuitInput::Mode::screen_saver : QuitInput::Mode::window)
{
    if (fScreen.empty())
        fToplevel.emplace(fClient, toplevel_options(fClient, options));
    else
        open_on_screen(options);
    wl_surface* const surface = fLayer ? fLayer->surface() : fToplevel->surface();
    fScale.track(surface);
    auto pixels = std::make_unique<WaylandPixels>(fClient.display(), surface, [this](int32* width, int32* height) {
        int32 w;
        int32 h;
        units(&w, &h);
        fScale.device_size(w, h, width, height);
    });
    pixels->before_commit([this](int32 width, int32 height) {
        int32 w;
        int32 h;
        units(&w, &h);
        fScale.present_as(width, height, w, h);
    });
    fPixels.emplace(std::move(pixels), options.access);
    fPixels->present_whole(options.present_whole);
    if (options.show_fps)
        fFps.emplace(fClock);
}

void WaylandRunWindow::units(int32* width, int32* height) const
{
    if (fLayer)
        fLayer->size(width, height);
    else
        fToplevel->size(width, height);
}

void WaylandRunWindow::open_on_screen(const WindowOptions& options)
{
    fOutputs.emplace(fClient.display());
    const WaylandOutputs::Output* const screen = fOutputs->described(fScreen);
    if (screen == nullptr)
        throw ScreenGone();
    // Its scale, before the surface is on it, gives the first frame's size.
    fScale.expect_output(screen->global);
    // A toplevel of its own on each output where the layer shell is refused:
    // for a compositor whose layer shell misbehaves.
    const char* refused = std::getenv("MOTESWARM_NO_LAYER_SHELL");
    if (fOutputs->layer_shell() != nullptr && (refused == nullptr || *refused == '\0')) {
        fClient.hide_pointer();
        fLayer.emplace(fClient, fOutputs->layer_shell(), screen->output);
        if (fLayer->closed())
            throw ScreenGone();
        return;
    }
    WaylandToplevel::Options o = toplevel_options(fClient, options);
    o.output = screen->output;
    fToplevel.emplace(fClient, o);
}

bool WaylandRunWindow::handle_events(SaverRunner& runner)
{
    fClient.dispatch();
    fClient.set_pointer_scale(pointer_scale(fScale));
    std::set<int> held;
    if (fClient.take_keys_held(&held))
        fQuit.keys_held(held);
    for (const InputEvent& e : fClient.take_input()) {
        if (fQuit.ends_run(e))
            return false;
    }
    if (fToplevel && fToplevel->close_requested())
        return false;
    if ((fLayer && fLayer->closed()) || (fOutputs && fOutputs->gone(fScreen))) {
        // The pixels go with the output: the saver lets go of them before it
        // is stopped.
        runner.pixels_leaving();
        throw ScreenGone();
    }
    if (fPixels->pixels_lost()) {
        fPixels->follow_resize(&runner);
        // The pointer at rest shows elsewhere in a window the desktop resized.
        fQuit.window_placed();
    }
    return true;
}

void WaylandRunWindow::present()
{
    const WindowDisplay::Overlay overlay = WindowDisplay::fps_corner(fFps, display().Pixels().Height());
    fPixels->present(overlay);
}
