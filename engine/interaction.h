#pragma once

#include "spark.h"

// The ways the interaction can run. Each gives the same velocities to the bit:
// the pairs in the same order, every intermediate rounded where the plain
// loop rounds it.
enum class InteractionKernel {
    pair_loop, // plain C++, for any machine
    sse2,      // four partners a pass, x86-64 baseline
    avx2,      // the same lanes in 256-bit registers, where the processor has them
};

// Whether this build and this processor can run the kernel.
bool interaction_kernel_available(InteractionKernel kernel);
// The fastest available one.
InteractionKernel best_interaction_kernel();

void interact_with(InteractionKernel kernel, Spark* sparks, int32 count, float gravity,
    float interaction_range_sq);
