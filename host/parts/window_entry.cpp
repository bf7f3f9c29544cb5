#include "cli/stop_signals.h"
#include "commands/commands.h"
#include "moteswarm_version.h"
#include "parts/part.h"
#include "parts/window_part.h"

namespace {

// The signal that stopped a run ends the process, as after the other
// commands.
const WindowPart window_commands {
    [](const RunRequest& request) { return StopSignals::end_by_received(run_window(request)); },
    run_configure,
};

} // namespace

MOTESWARM_PART(window, window_commands);
