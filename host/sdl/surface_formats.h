#pragma once

#include <cstdint>

#include <GraphicsDefs.h>

// The kits' format whose bytes are those of an SDL pixel format, or
// B_NO_COLOR_SPACE when the kits have none.
color_space kits_format(uint32_t sdl_format);

// The SDL pixel format of a kits format's bytes; SDL_PIXELFORMAT_UNKNOWN when
// SDL has none.
uint32_t sdl_format(color_space format);
