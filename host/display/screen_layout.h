#pragma once

#include <GraphicsDefs.h>

// The pixels a display in memory is made of.
struct ScreenLayout {
    int32 width;
    int32 height;
    color_space format;
    int32 bytes_per_row; // 0: rows of exactly width pixels
};
