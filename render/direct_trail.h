#pragma once

#include "block.h"
#include "places.h"
#include "spark.h"
#include "step.h"

// What a direct frame's trail walk draws with; fixed for the frame.
struct DirectWalk {
    BlockWriter writer;
    Places places; // of the view's and the window's bounds
    AddressMap addresses;
    PixelWords words;
};

// The ramp's next colour: each channel steps on, wrapping.
inline __attribute__((always_inline)) void next_color(Rgb& ramp, Rgb step)
{
    ramp.red = static_cast<uint8>(ramp.red + step.red);
    ramp.green = static_cast<uint8>(ramp.green + step.green);
    ramp.blue = static_cast<uint8>(ramp.blue + step.blue);
}

// Draws one spark's trail from its oldest point to its newest.
using DirectTrail = void (*)(const DirectWalk& walk, const Spark& spark);

// The walk for the writer's pixel size and block width, in the widest
// registers the processor has: four-byte rows of 32 bytes or more take
// 32-byte stores where there are such registers.
DirectTrail direct_trail_for(const BlockWriter& writer, const Places& places);
