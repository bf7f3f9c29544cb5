#pragma once

#include <GraphicsDefs.h>

// Bytes of one pixel in a format that direct drawing supports; 0 for any other.
constexpr int32 bytes_per_pixel(color_space format)
{
    switch (format) {
    case B_RGB32:
    case B_RGBA32: return 4;
    case B_RGB24: return 3;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15: return 2;
    default: return 0;
    }
}
