#include "displays/foreign_window.h"

#include <stdexcept>

namespace {

// The frame rate's distance from the bottom left corner, as in run's window.
constexpr int32 fps_margin = 8;

} // namespace

ForeignWindow::ForeignWindow(std::optional<unsigned long> window, const Options& options) : fWatch(window)
{
    try {
        fPixels.emplace(fWatch.id(), options.access);
    } catch (const std::runtime_error&) {
        // A window destroyed while it is being taken also surfaces as a runtime_error; asking the
        // watch tells that apart from a real failure, which is rethrown.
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
    WindowDisplay::Overlay overlay { nullptr, 0, 0 };
    if (fFps) {
        fFps->frame_presented();
        const emulation::FrameBuffer& image = fFps->image();
        overlay = { &image, fps_margin, display().Pixels().Height() - image.Height() - fps_margin };
    }
    fPixels->present(overlay);
}
