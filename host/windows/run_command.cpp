/*
 * Runs a saver in a window and turns the way it ends into an exit status. Full screen with no
 * screen named goes to run_on_every_screen() where the screens can be followed. Otherwise the
 * add-on makes the saver from its settings, the saver's load helps choose the frame buffer access,
 * and run_live() drives the saver on the window opened with it.
 */
#include <chrono>
#include <ctime>
#include <memory>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "commands/saver_settings.h"
#include "runner/access_choice.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"
#include "windows/screen_watches.h"
#include "windows/window_system.h"

int run_window(const RunRequest& request)
{
    // A stop signal ends the run as closing the window does.
    const StopSignals stop_signals;
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request.sets, request.settings_file);
    const auto stop_requested = [] { return StopSignals::received() != 0; };
    if (request.fullscreen && request.screen.empty()) {
        // Null where the window system's screens are not told apart: the run then goes on below
        // with a single full-screen window.
        if (const std::unique_ptr<ScreenWatch> screens = watch_screens()) {
            // The saver's own seed is the clock's second, which screens
            // started together would share.
            const unsigned seed = request.seed ? *request.seed : unsigned(std::time(nullptr));
            return run_on_every_screen(*screens, own_arguments(), seed, stop_requested);
        }
    }
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);
    // The load is read from the saver itself, which is why the saver is made before the window
    // that needs the access.
    const AccessChoice access = request.access ? AccessChoice(*request.access, SwarmLoad::of(*saver))
                                               : AccessChoice::cheaper(SwarmLoad::of(*saver));
    std::unique_ptr<LiveOutput> window;
    try {
        window = open_run_window(WindowOptions { request.width, request.height, request.fullscreen, access,
            request.present_whole, request.show_fps, request.position, request.screen });
    } catch (const StopRequested&) {
        return 0; // the stop signal ends the program
    } catch (const ScreenGone&) {
        return screen_gone_status;
    }
    SaverRunner runner(window->display());
    SteadyClock clock;
    TickPacer pacer(clock);
    try {
        run_live(runner, *saver, *window, pacer,
            LivePlan { request.frames, request.seed, *window->chosen_access(), tick_of(request.delay_usecs) },
            stop_requested);
    } catch (const ScreenGone&) {
        return screen_gone_status;
    } catch (const InputError& e) {
        // Only errors from the run itself get the add-on's path put before them; those from
        // opening the window pass through as they are.
        throw InputError("add-on " + addon.path() + ": " + e.what());
    }
    return 0;
}
