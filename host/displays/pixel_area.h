#pragma once

#include <SupportDefs.h>

// A rectangle of pixels, as a display sends it to be shown.
struct PixelArea {
    int32 x, y, width, height;

    bool operator==(const PixelArea&) const = default;
};
