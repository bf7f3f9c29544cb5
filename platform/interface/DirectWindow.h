/*
 * Describes a window's pixels in memory: their address, row length, format and visible rectangles,
 * with state words that say what has changed.
 */
#pragma once

#include <GraphicsDefs.h>

enum direct_buffer_state : uint32 {
    // The low four bits hold one number, the values from 16 up are flags added to it: 18 & 15 is
    // 2, B_DIRECT_MODIFY, with B_CLIPPING_MODIFIED set. B_DIRECT_START is 0, so it shows only by
    // comparing the masked value.
    B_DIRECT_MODE_MASK = 15,

    B_DIRECT_START = 0,
    B_DIRECT_STOP = 1,
    B_DIRECT_MODIFY = 2,

    B_CLIPPING_MODIFIED = 16,
    B_BUFFER_RESIZED = 32,
    B_BUFFER_MOVED = 64,
    B_BUFFER_RESET = 128,
};

enum direct_driver_state : uint32 {
    B_DRIVER_CHANGED = 0x0001,
    B_MODE_CHANGED = 0x0002,
};

enum buffer_orientation : uint32 {
    B_BUFFER_TOP_TO_BOTTOM,
    B_BUFFER_BOTTOM_TO_TOP,
};

enum buffer_layout : uint32 {
    B_BUFFER_NONINTERLEAVED = 1,
};

// Where a window's pixels lie in the frame buffer.
struct direct_buffer_info {
    direct_buffer_state buffer_state;
    direct_driver_state driver_state;
    void* bits;
    void* pci_bits;
    int32 bytes_per_row;
    uint32 bits_per_pixel;
    color_space pixel_format;
    buffer_layout layout;
    buffer_orientation orientation;
    uint32 _reserved[9];
    uint32 _dd_type_;
    uint32 _dd_token_;
    uint32 clip_list_count;
    clipping_rect window_bounds;
    clipping_rect clip_bounds;
    clipping_rect clip_list[1];
};
