#include "commands/hack_request.h"

#include <cstdlib>
#include <memory>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "commands/run_settings.h"
#include "commands/window_id.h"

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

} // namespace

int run_hack(const HackRequest& request)
{
    const std::optional<unsigned long> window = target_window(request);
    const AddOn addon(request.addon_path.empty() ? default_addon_path() : request.addon_path);
    BMessage settings = settings_for_run(addon, request.settings_file, request.overrides);
    const std::unique_ptr<BScreenSaver> saver = addon.instantiate(&settings);
    (void)window;
    throw std::runtime_error("cannot open the X display");
}
