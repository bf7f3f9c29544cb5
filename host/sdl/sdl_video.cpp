#include "sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/display_lost.h"
#include "wayland/wayland_client.h"

namespace {

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

// The driver to ask SDL for; null when SDL_VIDEODRIVER chooses. Without it
// SDL opens windows only on X (Wayland's are the host's own client's), never
// through its fallback of drawing off screen, where nobody would see the
// saver.
const char* driver_to_use() { return is_set(std::getenv("SDL_VIDEODRIVER")) ? nullptr : "x11"; }

// What the message names when no display opens.
std::string display_name(const char* driver)
{
    const char* asked = driver != nullptr ? driver : std::getenv("SDL_VIDEODRIVER");
    const bool wayland = asked != nullptr && std::strcmp(asked, "wayland") == 0;
    const char* variable = wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    const char* display = std::getenv(variable);
    std::string name = is_set(display) ? std::string(display) : "(" + std::string(variable) + " is not set)";
    if (wayland)
        name += " (Wayland; SDL_VIDEODRIVER=x11 chooses X instead)";
    return name;
}

// Whether SDL_VIDEODRIVER asks SDL for its Wayland driver first.
bool asks_for_wayland()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!is_set(asked))
        return false;
    const std::string first = std::string(asked).substr(0, std::string(asked).find(','));
    return first == "wayland";
}

// libdbus refuses this address without opening anything, where an unset or
// empty one would make it launch a bus.
constexpr const char* no_bus = "disabled:";

void keep_from_starting_a_bus()
{
    if (!is_set(std::getenv("DBUS_SESSION_BUS_ADDRESS")))
        setenv("DBUS_SESSION_BUS_ADDRESS", no_bus, 1);
}

} // namespace

SdlVideo::SdlVideo()
{
    keep_from_starting_a_bus();
    // Before SDL opens X, whose handlers it chains to those in place.
    report_x_failures();
    // Without this even SDL's software path uploads through GL, at many
    // times the cost of the saver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's Wayland driver takes a compositor that shows no desktop windows
    // and crashes on the first one: the host's own client asks first.
    if (asks_for_wayland())
        const WaylandClient shows_windows;
    const char* chosen = driver_to_use();
    if (chosen != nullptr)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, chosen, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error("cannot open the display " + display_name(chosen) + ": " + SDL_GetError());
}

SdlVideo::~SdlVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}
