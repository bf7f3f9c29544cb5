#include "commands/hack_request.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "commands/run_settings.h"
#include "commands/window_id.h"
#include "displays/foreign_window.h"
#include "displays/x_window_watch.h"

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

void copy_into(const emulation::SoftScreen& screen, ForeignWindow& window)
{
    const size_t row = size_t(screen.Width()) * emulation::SoftScreen::PixelSize(screen.Format());
    for (int32 y = 0; y < screen.Height(); y++)
        std::memcpy(window.bits() + size_t(y) * window.bytes_per_row(), screen.Bits() + size_t(y) * screen.BytesPerRow(),
            row);
}

} // namespace

int run_hack(const HackRequest& request)
{
    const std::optional<unsigned long> target = target_window(request);
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request.settings_file, request.overrides);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);

    XWindowWatch watch(target);
    ForeignWindow window(watch.id());
    watch.take_over_errors();
    if (window.format() == B_NO_COLOR_SPACE)
        throw std::runtime_error("FIXME: window format");
    SaverRunner runner(*saver, ScreenLayout { window.width(), window.height(), window.format(), 0 });
    runner.start(request.seed, request.access);
    const auto tick = std::chrono::microseconds(runner.tick());
    auto deadline = std::chrono::steady_clock::now();
    for (int32 frame = 0; request.frames == 0 || frame < request.frames; frame++) {
        if (!watch.poll() || window.quit_asked())
            break;
        runner.draw(frame);
        copy_into(runner.screen(), window);
        window.present();
        if (!watch.poll())
            break;
        deadline += tick;
        std::this_thread::sleep_until(deadline);
    }
    runner.stop();
    return 0;
}
