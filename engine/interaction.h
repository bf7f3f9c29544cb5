#pragma once

#include "spark.h"

// The ways the interaction can run. Both give the same velocities to the bit:
// the pairs in the same order, every intermediate rounded where the plain
// loop rounds it.
enum class InteractionKernel {
    pair_loop, // plain C++
    lanes,     // four partners a pass, in the widest registers the processor has
};

void interact_with(InteractionKernel kernel, Spark* sparks, int32 count, float gravity, float interaction_range_sq);
