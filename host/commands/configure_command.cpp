/*
 * Runs the configuration session in a window until a close is requested, then closes the session
 * and prints the text it returns. Each pass of the loop can handle window events, tick the session
 * and present the result.
 */
#include <filesystem>
#include <memory>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "configure/config_output.h"
#include "configure/config_session.h"
#include "runner/live_run.h"
#include "runner/retrace_from_pacer.h"
#include "runner/tick_pacer.h"

int run_configure(const ConfigureRequest& request)
{
    // A stop signal closes the window as its close button does.
    const StopSignals stop_signals;
    // Declared before the session, so it is destroyed after it: code from the add-on must stay
    // loaded while objects made from it live.
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    const std::filesystem::path path = request.settings_file.empty() ? settings_path_for(addon.path())
                                                                     : std::filesystem::path(request.settings_file);
    ConfigSession session(addon, path);
    const std::unique_ptr<ConfigOutput> window = open_config_output(session.window());
    session.show(window->display());

    SteadyClock clock;
    TickPacer pacer(clock);
    const RetraceFromPacer retrace(window->display(), pacer);
    // The session's destructor stops the preview if anything throws.
    run_paced(pacer, HostClock::duration(session.tick_size()), std::nullopt,
        PacedFrame { [&] {
                        if (session.close_requested())
                            return false;
                        // The signal only requests a close; the loop still ends through
                        // close_requested(), so both ways out reach session.close() below.
                        if (StopSignals::received() != 0)
                            session.window().request_close();
                        window->handle_events();
                        return true;
                    },
            [&](int32) { session.tick(); }, [&] { window->present(); } });
    note(session.close());
    return 0;
}
