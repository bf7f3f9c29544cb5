#include "commands/hack_request.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "commands/run_settings.h"
#include "commands/window_id.h"
#include "displays/foreign_window_display.h"

namespace {

// The window asked for: --window-id, else the one a screen-saver daemon
// hands over in $XSCREENSAVER_WINDOW; none means the root window.
std::optional<unsigned long> target_window(const HackRequest& request)
{
    if (request.window_id)
        return request.window_id;
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    const std::optional<unsigned long> id = parse_window_id(text);
    if (!id)
        throw InputError(std::string("XSCREENSAVER_WINDOW: '") + text + "' is not a window id");
    return id;
}

// Frames at the saver's tick until the window goes, a signal comes or the
// frames asked for are drawn.
void run_on(ForeignWindowDisplay& window, SaverRunner& runner, int32 frames)
{
    const auto tick = std::chrono::microseconds(runner.tick());
    auto deadline = std::chrono::steady_clock::now();
    for (int32 frame = 0; frames == 0 || frame < frames; frame++) {
        if (!window.follow(runner) || window.quit_asked())
            return;
        runner.draw(frame);
        window.present();
        // Deadlines stay on the tick's grid; after a slow frame the late
        // ones are dropped rather than drawn in a burst.
        deadline += tick;
        const auto now = std::chrono::steady_clock::now();
        if (deadline < now)
            deadline += ((now - deadline) / tick + 1) * tick;
        std::this_thread::sleep_until(deadline);
    }
}

} // namespace

int run_hack(const HackRequest& request)
{
    const std::optional<unsigned long> target = target_window(request);
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request.settings_file, request.overrides);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);

    ForeignWindowDisplay window(target, request.access);
    SaverRunner runner(window.display());
    runner.start(*saver, request.seed, request.access);
    run_on(window, runner, request.frames);
    runner.stop();
    runner.pixels_leaving();
    return 0;
}
