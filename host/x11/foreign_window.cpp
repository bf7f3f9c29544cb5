/*
 * Shows a saver's frames on another program's X window: fWatch follows the window, handle_events()
 * passes what it saw on to fPixels, and present() puts the frame with the frame rate over it, if
 * asked for.
 */
#include "x11/foreign_window.h"

#include <stdexcept>

ForeignWindow::ForeignWindow(std::optional<unsigned long> window, const Options& options) : fWatch(window)
{
    try {
        fPixels.emplace(fWatch.id(), options.access);
    } catch (const std::runtime_error&) {
        // The window can go between the watch's start and the image's making; asking the watch
        // tells that from other failures, which pass on unchanged.
        if (fWatch.gone_now())
            throw Gone();
        throw;
    }
    if (options.show_fps)
        fFps.emplace(fClock);
}

bool ForeignWindow::handle_events(SaverRunner& runner)
{
    if (!fWatch.poll())
        return false;
    // What was uncovered shows whatever covered it until it is sent again.
    if (fWatch.take_exposed())
        fPixels->present_all_next();
    if (fWatch.take_resize())
        fPixels->follow_resize(runner, fWatch.width(), fWatch.height());
    return true;
}

void ForeignWindow::present()
{
    const WindowDisplay::Overlay overlay = WindowDisplay::fps_corner(fFps, display().Pixels().Height());
    fPixels->present(overlay);
}
