#pragma once

#include <SupportDefs.h>

#include "swarm_limits.h"

// Columns of the swarm as the vector kernels read and write them, each padded
// with lanes_padding zeros after the last spark.
inline constexpr int32 lanes_padding = 8;

struct InteractionColumns {
    const float* x;
    const float* y;
    // Each spark's life / 2000 x gravity x 100, the pair's push before the
    // division by the squared distance.
    const double* weight;
    float* vx;
    float* vy;
};

namespace interaction_lanes {
// The pair loop's pushes over the columns, in the processor's widest lanes.
void interact(const InteractionColumns& columns, int32 count, double range_sq);
}
