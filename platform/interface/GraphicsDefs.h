#pragma once

#include <SupportDefs.h>

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    constexpr bool operator==(const rgb_color&) const = default;
};

// As a view colour: the view's background is not erased before it draws.
inline constexpr rgb_color B_TRANSPARENT_COLOR = { 0x77, 0x74, 0x77, 0x00 };

// An 8 x 8 bit mask: a set bit takes the high colour, a clear bit the low one.
struct pattern {
    uint8 data[8];
};

inline constexpr pattern B_SOLID_HIGH = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
inline constexpr pattern B_MIXED_COLORS = { { 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55 } };
inline constexpr pattern B_SOLID_LOW = { { 0, 0, 0, 0, 0, 0, 0, 0 } };

enum drawing_mode {
    B_OP_COPY,
    B_OP_OVER,
    B_OP_ERASE,
    B_OP_INVERT,
    B_OP_ADD,
    B_OP_SUBTRACT,
    B_OP_BLEND,
    B_OP_MIN,
    B_OP_MAX,
    B_OP_SELECT,
    B_OP_ALPHA,
};

enum color_space : uint32 {
    B_NO_COLOR_SPACE = 0x0000,
    B_RGB24 = 0x0003,
    B_CMAP8 = 0x0004,
    B_RGB16 = 0x0005,
    B_RGB32 = 0x0008,
    B_RGB15 = 0x0010,
    B_GRAY8 = 0x0002,
    B_RGBA32 = 0x2008,
    B_RGBA15 = 0x2010,
    B_RGB32_BIG = 0x1008,
    B_RGB16_BIG = 0x1005,
};

// A rectangle of whole pixels, edges inclusive.
struct clipping_rect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// Bytes of one pixel of `space`; false for a format the screen cannot hold.
bool get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment, size_t* pixelsPerChunk);
