#include "displays/wayland_run_window.h"

#include <memory>
#include <set>

#include "displays/wayland_pixels.h"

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
    : fToplevel(fClient, toplevel_options(fClient, options)),
      fQuit(options.fullscreen ? QuitInput::Mode::screen_saver : QuitInput::Mode::window)
{
    const WaylandToplevel& toplevel = fToplevel;
    fPixels.emplace(std::make_unique<WaylandPixels>(fClient.display(), fToplevel.surface(),
                        [&toplevel](int32* width, int32* height) { toplevel.size(width, height); }),
        options.access);
    fPixels->present_whole(options.present_whole);
    if (options.show_fps)
        fFps.emplace(fClock);
}

bool WaylandRunWindow::handle_events(SaverRunner& runner)
{
    fClient.dispatch();
    std::set<int> held;
    if (fClient.take_keys_held(&held))
        fQuit.keys_held(held);
    for (const InputEvent& e : fClient.take_input()) {
        if (fQuit.ends_run(e))
            return false;
    }
    if (fToplevel.close_requested())
        return false;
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
