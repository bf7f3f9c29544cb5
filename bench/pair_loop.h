#pragma once

#include "spark.h"

// The interaction as one plain loop over the pairs, kept as the step's
// baseline: what the saver did before its interaction ran in vector lanes.
void pair_loop_interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq);
