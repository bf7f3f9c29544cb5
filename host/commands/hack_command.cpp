/*
 * Runs a screen saver on an X window that some other program owns, or in a window of the program's
 * own. run_hack first puts the requested display into the environment, then either passes the
 * whole request to the window part or carries on here: it finds the target window, loads the
 * add-on with its settings, takes the window, and ticks the saver until the frame limit or a stop
 * signal. The window is taken only after the add-on has loaded, because the choice of access
 * depends on the load the saver reports.
 */
#include "commands/commands.h"
#include "commands/hack_request.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "commands/saver_settings.h"
#include "commands/window_id.h"
#include "parts/window_part.h"
#include "runner/access_choice.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"
#include "x11/foreign_window.h"

namespace {

// The window asked for: --window-id, else the one a screen-saver daemon
// hands over in $XSCREENSAVER_WINDOW; none means the root window.
std::optional<unsigned long> target_window(const HackRequest& request)
{
    if (request.window_id)
        return request.window_id;
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    // An empty variable counts as unset and selects the root window; only a non-empty text that
    // does not parse is an error.
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    const std::optional<unsigned long> id = parse_window_id(text);
    if (!id)
        throw InputError(std::string("XSCREENSAVER_WINDOW: '") + text + "' is not a window id");
    return id;
}

// The daemon's settings, as --set would give them.
std::vector<std::string> as_sets(const std::vector<SettingOverride>& overrides)
{
    std::vector<std::string> sets;
    for (const SettingOverride& o : overrides)
        sets.push_back(o.key + "=" + o.value);
    return sets;
}

// --display names an X display, as it does for every stock hack: X it is,
// even on a Wayland desktop.
void use_display(const std::string& name)
{
    if (name.empty())
        return;
    // The 1 replaces a value already in the environment, so the option wins over an inherited
    // DISPLAY.
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

} // namespace

int run_hack(const HackRequest& request)
{
    use_display(request.display);
    if (request.own_window) {
        // Zero width, height or frames mean "not given": a geometry of only "+10+20" leaves both
        // sides 0 and gets the default size.
        return window_part().run(RunRequest { request.width > 0 ? request.width : default_window_width,
            request.height > 0 ? request.height : default_window_height, false,
            request.frames > 0 ? std::optional(request.frames) : std::nullopt, request.seed, request.access, false,
            request.show_fps, request.delay_usecs, as_sets(request.overrides), request.settings_file,
            request.addon_path, request.position });
    }
    // The daemon ends its hack with SIGTERM.
    const StopSignals stop_signals;
    const std::optional<unsigned long> target = target_window(request);
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, as_sets(request.overrides), request.settings_file);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);

    // Declared outside the try so that the window outlives it; emplace builds it in place once the
    // access is known.
    std::optional<ForeignWindow> taken;
    try {
        const AccessChoice access = request.access ? AccessChoice(*request.access, SwarmLoad::of(*saver))
                                                   : AccessChoice::cheaper(SwarmLoad::of(*saver));
        taken.emplace(target, ForeignWindow::Options { access, request.show_fps });
    } catch (const ForeignWindow::Gone&) {
        // A window that vanished before the first frame is a normal end for a hack, hence status
        // 0.
        return 0;
    }
    ForeignWindow& window = *taken;
    SaverRunner runner(window.display());
    SteadyClock clock;
    TickPacer pacer(clock);
    std::optional<int32> frames;
    if (request.frames > 0)
        frames = request.frames;
    try {
        run_live(runner, *saver, window, pacer,
            LivePlan { frames, request.seed, *window.chosen_access(), tick_of(request.delay_usecs) },
            [] { return StopSignals::received() != 0; });
    } catch (const InputError& e) {
        // Names the add-on, so that a bad setting can be traced to the module that refused it.
        throw InputError("add-on " + addon.path() + ": " + e.what());
    }
    return 0;
}
