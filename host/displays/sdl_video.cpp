#include "displays/sdl_video.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

SdlVideo::SdlVideo()
{
    // Without this even SDL's software path uploads through GL, at many
    // times the cost of the saver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
}

SdlVideo::~SdlVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}
