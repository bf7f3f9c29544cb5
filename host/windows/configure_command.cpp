#include <filesystem>
#include <memory>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "configure/config_output.h"
#include "configure/config_session.h"
#include "display/display_lost.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"
#include "windows/window_system.h"

int run_configure(const ConfigureRequest& request)
{
    // A stop signal closes the window as its close button does: the settings
    // chosen are stored. One that comes while the store waits for another
    // writer ends the wait, and nothing is stored.
    const StopSignals stop_signals;
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    const std::filesystem::path path = request.settings_file.empty() ? settings_path_for(addon.path())
                                                                     : std::filesystem::path(request.settings_file);
    ConfigSession session(addon, path);
    {
        std::unique_ptr<ConfigOutput> window;
        try {
            window = open_config_output(session.window());
        } catch (const StopRequested&) {
            return 0; // before the window showed: nothing was chosen
        }
        session.show(window->display());
        {
            SaverRunner runner(window->display(), *session.window().preview(), *session.window().panel_host());
            SteadyClock clock;
            TickPacer pacer(clock);
            // The window system going ends the program as a stop signal ends
            // the window, but for the status: the settings chosen are stored.
            // X ends the program from inside its call.
            const LastWords store_on_x_loss([&session] { note(session.store_now()); });
            try {
                // Until the window closes, with the saver's own seed and tick.
                run_live(runner, session.saver(), *window, pacer,
                    LivePlan { std::nullopt, std::nullopt, FrameBufferAccess::view_only },
                    [] { return StopSignals::received() != 0; });
            } catch (const InputError& e) {
                throw InputError("add-on " + addon.path() + ": " + e.what());
            } catch (const DisplayLost&) {
                note(session.close());
                throw;
            }
        }
        // The window goes before the store, which may wait for another writer.
        session.finish();
    }
    try {
        note(session.store());
    } catch (const StopRequested&) {
        report_error("stopped while waiting to store the settings in " + path.string()
            + "; the settings chosen were not stored");
        return StopSignals::exit_status(StopSignals::latest());
    } catch (const InputError& e) {
        throw InputError(std::string(e.what()) + "; the settings chosen were not stored");
    } catch (const std::runtime_error& e) {
        report_error(std::string(e.what()) + "; the settings chosen were not stored");
        return 1;
    }
    return 0;
}
