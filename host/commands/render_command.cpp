#include <cstdio>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "commands/saver_settings.h"
#include "display/row_stride.h"
#include "emulation/pixel_codec.h"
#include "outputs/file_sinks.h"
#include "outputs/output_file.h"
#include "runner/headless_run.h"

namespace {

// A reader of standard output that went away wants no more, not even words.
constexpr int exit_closed_output = 1;

std::vector<Output> outputs(const RenderRequest& request)
{
    std::vector<Output> list;
    if (!request.png.empty())
        list.push_back({ OutputKind::png, request.png });
    if (!request.raw.empty()) {
        // Rows of the stride asked for, or of exactly the width.
        const ScreenLayout& screen = request.screen;
        const int32 row = screen.bytes_per_row != 0 ? screen.bytes_per_row
                                                    : screen.width * emulation::pixel_size(screen.format);
        list.push_back({ OutputKind::raw, request.raw, row });
    }
    if (!request.animation.empty())
        list.push_back({ OutputKind::animation, request.animation });
    return list;
}

// The frames, drawn until the last one or a stop signal; the status to exit
// with.
int render_frames(const AddOn& addon, BScreenSaver& saver, const RenderRequest& request, FrameSink& sinks)
{
    const ScreenLayout& layout = request.screen;
    const int32 stride = layout.bytes_per_row != 0
        ? layout.bytes_per_row
        : unaliased_stride(layout.width, emulation::pixel_size(layout.format));
    emulation::Display display(layout.width, layout.height, layout.format, stride);
    SaverRunner runner(display);
    const ProgressMode mode = request.quiet ? ProgressMode::quiet
        : request.verbose                   ? ProgressMode::verbose
                                            : ProgressMode::normal;
    ProgressBar progress("rendering", request.frames, mode);
    bool completed;
    try {
        completed = run_headless(runner, saver,
            HeadlessPlan { request.frames, request.seed, request.access, request.move_every }, sinks,
            [&progress](int32 done) {
                progress.update(done);
                return StopSignals::received() == 0;
            });
    } catch (const InputError& e) {
        progress.finish();
        throw InputError("add-on " + addon.path() + ": " + e.what());
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    return completed ? 0 : StopSignals::exit_status(StopSignals::received());
}

} // namespace

int run_render(const RenderRequest& request)
{
    const StopSignals stop_signals;
    try {
        // Checked before anything is drawn, so that a render that would fail
        // at the end fails at the start.
        const std::unique_ptr<FrameSink> sinks = file_sinks(outputs(request));
        const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
        BMessage settings = settings_for_run(addon, request.sets, request.settings_file);
        const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);
        return render_frames(addon, *saver, request, *sinks);
    } catch (const WriteClosed&) {
        return exit_closed_output;
    } catch (const StopRequested&) {
        return StopSignals::exit_status(StopSignals::received());
    }
}
