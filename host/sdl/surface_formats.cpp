#include "sdl/surface_formats.h"

#include <SDL.h>

namespace {

struct FormatPair {
    uint32_t sdl;
    color_space kits;
};

// Each pair is the same bytes in memory on this little-endian machine:
// XRGB8888 is B, G, R, x; RGB565 and XRGB1555 are 16-bit words, low byte first.
constexpr FormatPair pairs[] = {
    { SDL_PIXELFORMAT_XRGB8888, B_RGB32 },
    { SDL_PIXELFORMAT_RGB565, B_RGB16 },
    { SDL_PIXELFORMAT_XRGB1555, B_RGB15 },
};

} // namespace

color_space kits_format(uint32_t sdl)
{
    for (const FormatPair& p : pairs) {
        if (p.sdl == sdl)
            return p.kits;
    }
    return B_NO_COLOR_SPACE;
}

uint32_t sdl_format(color_space kits)
{
    for (const FormatPair& p : pairs) {
        if (p.kits == kits)
            return p.sdl;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}
