#include "pair_loop.h"

// The engine's own pair loop. The trees from before the vector lanes, which
// scripts/measure-speed.sh builds this bench against, have no other
// interaction: there the step's own is the pair loop.
#if __has_include("interaction.h")
#include "interaction.h"

void pair_loop_interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    interact_with(InteractionKernel::pair_loop, sparks, count, gravity, interaction_range_sq);
}
#else
#include "step.h"

void pair_loop_interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    interact(sparks, count, gravity, interaction_range_sq);
}
#endif
