/*
 * Runs a saver in a Wayland window. The constructor opens the toplevel, makes its pixels and wraps
 * them in a WindowDisplay; handle_events() and present() then serve the run. The toplevel's size
 * passes through the scale to give the buffers their size in device pixels, and the scale is told
 * both sizes before a commit.
 */
#include "displays/wayland_run_window.h"

#include <memory>
#include <set>
#include <utility>

#include "displays/wayland_pixels.h"

namespace {

constexpr const char* window_title = "Moteswarm";
// Called while fToplevel is being initialised, so it may use only the client, which is declared
// before it and already built.
WaylandToplevel::Options toplevel_options(WaylandClient& client, const WindowOptions& o)
{
    // A screen saver shows no pointer.
    if (o.fullscreen)
        client.hide_pointer();
    return WaylandToplevel::Options { window_title, o.width, o.height, o.fullscreen, true };
}

} // namespace

WaylandRunWindow::WaylandRunWindow(const WindowOptions& options)
    : fToplevel(fClient, toplevel_options(fClient, options)),
      fQuit(options.fullscreen ? QuitInput::Mode::screen_saver : QuitInput::Mode::window)
{
    fScale.track(fToplevel.surface());
    // The callback keeps these references, so the pixels must not outlive this window's members.
    const WaylandToplevel& toplevel = fToplevel;
    const WaylandScale& scale = fScale;
    auto pixels = std::make_unique<WaylandPixels>(fClient.display(), fToplevel.surface(),
        [&toplevel, &scale](int32* width, int32* height) {
            int32 w;
            int32 h;
            toplevel.size(&w, &h);
            scale.device_size(w, h, width, height);
        });
    pixels->before_commit([this](int32 width, int32 height) {
        int32 w;
        int32 h;
        fToplevel.size(&w, &h);
        fScale.present_as(width, height, w, h);
    });
    fPixels.emplace(std::move(pixels), options.access);
    fPixels->present_whole(options.present_whole);
    if (options.show_fps)
        fFps.emplace(fClock);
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
    if (fToplevel.close_requested())
        return false;
    // Checked after the dispatch, so that pixels lost meanwhile are replaced before the next
    // frame.
    if (fPixels->pixels_lost())
        fPixels->follow_resize(&runner);
    return true;
}

void WaylandRunWindow::present()
{
    const WindowDisplay::Overlay overlay = WindowDisplay::fps_corner(fFps, display().Pixels().Height());
    fPixels->present(overlay);
}
