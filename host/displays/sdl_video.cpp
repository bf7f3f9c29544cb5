#include "displays/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// What the message names when no display opens.
std::string display_name()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? std::string(display) : "(DISPLAY is not set)";
}

// libdbus refuses this address without opening anything, where an unset or
// empty one would make it launch a bus.
constexpr const char* no_bus = "disabled:";

void keep_off_the_bus(SdlVideo::Bus bus)
{
    const bool overwrite = bus == SdlVideo::Bus::use_none;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (overwrite || session == nullptr || *session == '\0')
        setenv("DBUS_SESSION_BUS_ADDRESS", no_bus, 1);
    if (overwrite)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", no_bus, 1);
}

} // namespace

SdlVideo::SdlVideo(Bus bus)
{
    keep_off_the_bus(bus);
    // Without this even SDL's software path uploads through GL, at many
    // times the cost of the saver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An X display unless SDL_VIDEODRIVER says otherwise: with none, SDL
    // would fall back to drawing off screen, and nobody would see the saver.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0')
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error("cannot open the display " + display_name() + ": " + SDL_GetError());
}

SdlVideo::~SdlVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}
