#include <cstdio>

#include "addon/addon_loader.h"
#include "commands/commands.h"
#include "outputs/file_sinks.h"
#include "cli/progress_bar.h"
#include "commands/saver_settings.h"
#include "runner/headless_run.h"

namespace {

SinkList output_sinks(const RenderRequest& request)
{
    SinkList sinks;
    if (!request.png.empty())
        sinks.add(png_file_sink(request.png));
    if (!request.raw.empty())
        sinks.add(raw_file_sink(request.raw));
    if (!request.animation.empty())
        sinks.add(animation_file_sink(request.animation));
    return sinks;
}

} // namespace

int run_render(const RenderRequest& request)
{
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request.sets, request.settings_file);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);
    // Opened before the run, so that a path that cannot be written fails
    // at once rather than after the last frame.
    SinkList sinks = output_sinks(request);
    const ScreenLayout& layout = request.screen;
    emulation::Display display(layout.width, layout.height, layout.format, layout.bytes_per_row);
    SaverRunner runner(display);
    const ProgressMode mode = request.quiet ? ProgressMode::quiet
        : request.verbose                   ? ProgressMode::verbose
                                            : ProgressMode::normal;
    ProgressBar progress("rendering", request.frames, mode);
    run_headless(runner, *saver,
        HeadlessPlan { request.frames, request.seed, request.access, request.move_every }, sinks,
        [&progress](int32 done) { progress.update(done); });
    progress.finish();
    return 0;
}
