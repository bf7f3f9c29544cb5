#pragma once

#include <SupportDefs.h>

#include "vect2d.h"

inline constexpr int32 trail_ring_size = 128;
inline constexpr int32 trail_ring_mask = trail_ring_size - 1;

struct Rgb {
    uint8 red;
    uint8 green;
    uint8 blue;

    constexpr bool operator==(const Rgb&) const = default;
};

// One particle and the ring of the last 128 screen points it passed.
struct Spark {
    Vect2D pos { 0, 0 };
    Rgb color_step {};
    int32 trail_x[trail_ring_size] = {};
    int32 trail_y[trail_ring_size] = {};
    // Frame-buffer address of each point's top-left pixel. Only the newest
    // addr_valid slots (head backwards) hold addresses, and only under the
    // frame-buffer description numbered addr_generation.
    uint8* trail_addr[trail_ring_size] = {};
    int32 head = 0;
    int32 trail_count = 0;
    int32 life = 0;
    Vect2D vel { 0, 0 };
    uint32 addr_generation = 0;
    int32 addr_valid = 0;
};

// Spawns the spark 100 units outside a random edge of the 1000 x 1000 field,
// with a new life and colour, taking exactly seven values from rand().
// width and height are the view's right - left and bottom - top.
void spawn_spark(Spark& spark, int32 trail_length, float width, float height);
