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

// The walks: the plain one, built for any x86-64, and one that writes
// four-byte rows of 32 bytes or more with 32-byte stores.
enum class TrailKernel { narrow, wide };

#if defined(__x86_64__)
namespace direct_trail_wide {
// The wide walk for four-byte pixels in blocks at least 8 wide.
DirectTrail trail_for(int32 block_w);
} // namespace direct_trail_wide
#endif

// Whether this processor runs `kernel`.
bool trail_kernel_available(TrailKernel kernel);

// The walk for the writer's pixel size and block width, the fastest this
// processor runs unless `kernel` says which.
DirectTrail direct_trail_for(const BlockWriter& writer, const Places& places);
DirectTrail direct_trail_for(const BlockWriter& writer, const Places& places, TrailKernel kernel);
