/*
 * Turns a rectangle list into one string in list order, with no separator between rectangles; an
 * empty list gives an empty string.
 */
#pragma once

#include <string>
#include <vector>

#include <GraphicsDefs.h>

// Rectangles as "(left,top,right,bottom)..." for a readable comparison.
inline std::string text(const std::vector<clipping_rect>& rects)
{
    std::string out;
    for (const clipping_rect& r : rects)
        out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom) + ")";
    return out;
}
