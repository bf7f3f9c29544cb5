#include <cstdio>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "commands/setting_overrides.h"
#include "outputs/file_sinks.h"
#include "outputs/output_file.h"
#include "settings/settings_store.h"

namespace {

// A reader of standard output that went away wants no more, not even words.
constexpr int exit_closed_output = 1;

// The stored settings with this run's changes. The saver replaces a value it
// refuses by its default, and a screen saver must still run: that is said,
// not refused.
BMessage settings_for_run(const AddOn& addon, const RenderRequest& request)
{
    const std::filesystem::path path = request.settings_file.empty()
        ? settings_path_for(addon.path()) : std::filesystem::path(request.settings_file);
    const StoredSettings stored = load_settings(path, addon.path(), [&addon] { return module_state(addon); });
    if (stored.problem)
        warn(*stored.problem + "; going on with the saver's defaults");
    for (const std::string& warning : stored.warnings)
        warn(warning + "; the saver uses its default");

    if (request.sets.empty() && !stored.found)
        return stored.message;

    std::vector<SettingOverride> overrides;
    for (const std::string& set : request.sets)
        overrides.push_back(parse_override(set));
    const BMessage message = overrides.empty() ? stored.message
                                               : apply_overrides(stored.message, module_state(addon), overrides);
    const BMessage accepted = module_state(addon, message);
    for (const Replacement& r : replaced_values(message, accepted, keys_of(message)))
        warn(refusal_text(addon.path(), r));
    return message;
}

std::vector<Output> outputs(const RenderRequest& request)
{
    std::vector<Output> list;
    if (!request.png.empty())
        list.push_back({ OutputKind::png, request.png });
    if (!request.raw.empty())
        list.push_back({ OutputKind::raw, request.raw });
    if (!request.animation.empty())
        list.push_back({ OutputKind::animation, request.animation });
    return list;
}

// The frames, drawn until the last one or a stop signal; the status to exit
// with.
int render_frames(const AddOn& addon, BScreenSaver& saver, const RenderRequest& request, FrameSink& sinks)
{
    SaverRunner runner(saver, request.screen);
    ProgressBar progress("rendering", request.frames);
    bool completed;
    try {
        completed = run_headless(runner,
            HeadlessPlan { request.frames, request.seed, request.access, request.move_every }, sinks,
            [&progress](int32 done) {
                progress.update(done);
                return StopSignals::received() == 0;
            });
    } catch (const InputError& e) {
        progress.finish();
        throw InputError("add-on " + addon.path() + ": " + e.what());
    }
    progress.finish();
    return completed ? 0 : StopSignals::exit_status(StopSignals::received());
}

} // namespace

int run_render(const RenderRequest& request)
{
    const StopSignals stop_signals;
    // Checked before anything is drawn, so that a render that would fail at
    // the end fails at the start.
    const std::unique_ptr<FrameSink> sinks = file_sinks(outputs(request));
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);
    try {
        return render_frames(addon, *saver, request, *sinks);
    } catch (const WriteClosed&) {
        return exit_closed_output;
    }
}
