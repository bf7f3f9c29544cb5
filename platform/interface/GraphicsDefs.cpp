/*
 * Answers fixed questions about pixels and colours: how many bytes a pixel format takes, and which
 * colour each part of the interface has. Both are plain switches without state, so the same input
 * gives the same answer.
 */
#include "GraphicsDefs.h"

#include <cstdio>

#include "InterfaceDefs.h"
#include "Rect.h"

bool get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment, size_t* pixelsPerChunk)
{
    size_t size;
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB32_BIG: size = 4; break;
    case B_RGB24: size = 3; break;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
    case B_RGB16_BIG: size = 2; break;
    case B_CMAP8:
    case B_GRAY8: size = 1; break;
    // Leaves before any output is written, so the caller's variables keep their old values on
    // failure.
    default: return false;
    }
    // Each output may be null when the caller has no use for it.
    if (pixelChunk != nullptr)
        *pixelChunk = size;
    // An alignment of 1 means that rows need no padding.
    if (rowAlignment != nullptr)
        *rowAlignment = 1;
    if (pixelsPerChunk != nullptr)
        *pixelsPerChunk = 1;
    return true;
}

rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_MENU_BACKGROUND_COLOR: return rgb_color { 216, 216, 216, 255 };
    case B_CONTROL_BACKGROUND_COLOR: return rgb_color { 245, 245, 245, 255 };
    case B_CONTROL_HIGHLIGHT_COLOR: return rgb_color { 102, 152, 203, 255 };
    case B_KEYBOARD_NAVIGATION_COLOR: return rgb_color { 0, 0, 229, 255 };
    case B_CONTROL_BORDER_COLOR: return rgb_color { 128, 128, 128, 255 };
    case B_SHINE_COLOR: return rgb_color { 255, 255, 255, 255 };
    case B_SHADOW_COLOR: return rgb_color { 96, 96, 96, 255 };
    case B_CONTROL_MARK_COLOR: return rgb_color { 27, 82, 140, 255 };
    case B_PANEL_TEXT_COLOR:
    case B_CONTROL_TEXT_COLOR:
    // A colour without a case of its own comes out as opaque black.
    default: return rgb_color { 0, 0, 0, 255 };
    }
}

void BRect::PrintToStream() const
{
    std::printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", static_cast<double>(left), static_cast<double>(top),
        static_cast<double>(right), static_cast<double>(bottom));
}
