/*
 * Adds the sparks' pull or push on one another to their velocities, leaving positions and lives as
 * they were. interact asks for the lanes, which interact_with grants while the swarm fits fixed
 * columns on the stack; a larger one goes through the pair loop. The lanes path copies the sparks
 * into columns, runs the kernel and copies back the velocities alone.
 */
#include "interaction.h"

#include "interaction_lanes.h"
#include "step.h"

namespace {

constexpr double life_divisor = 2000;
constexpr double force_factor = 100;

void pair_loop(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    for (int32 i = 0; i < count - 1; i++) {
        Spark& a = sparks[i];
        for (int32 j = i + 1; j < count; j++) {
            Spark& b = sparks[j];
            const float dx = b.pos.x - a.pos.x;
            const float dy = b.pos.y - a.pos.y;
            const double dist_sq = double(dx) * dx + double(dy) * dy;
            // Rejected on the squared distance alone: no square root out of range.
            if (dist_sq > interaction_range_sq || dist_sq == 0)
                continue;
            const Vect2D u = Vect2D(dx, dy).unit();
            // Each spark is driven by its partner's life, not its own. With b.life 2000, gravity
            // -3 and a distance of 10, k_a is 1 * -3 * 100 / 100 = -3, which pushes a away from b.
            const float k_a = static_cast<float>(b.life / life_divisor * gravity * force_factor / dist_sq);
            a.vel += u * k_a;
            const float k_b = static_cast<float>(a.life / life_divisor * gravity * force_factor / dist_sq);
            b.vel += (-u) * k_b;
        }
    }
}

// The swarm in columns on the stack (no allocation per frame), the kernel over
// them, and the velocities back into the sparks.
void in_lanes(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    constexpr int32 size = max_sparks + lanes_padding;
    alignas(32) float x[size] = {};
    alignas(32) float y[size] = {};
    alignas(32) double weight[size] = {};
    alignas(32) float vx[size] = {};
    alignas(32) float vy[size] = {};
    for (int32 i = 0; i < count; i++) {
        x[i] = sparks[i].pos.x;
        y[i] = sparks[i].pos.y;
        // The pair loop's factors in the same order, short of the division by dist_sq; regrouping
        // them could round differently and break the bit-for-bit match.
        weight[i] = sparks[i].life / life_divisor * gravity * force_factor;
        vx[i] = sparks[i].vel.x;
        vy[i] = sparks[i].vel.y;
    }
    const InteractionColumns columns { x, y, weight, vx, vy };
    interaction_lanes::interact(columns, count, interaction_range_sq);
    for (int32 i = 0; i < count; i++)
        sparks[i].vel = Vect2D(vx[i], vy[i]);
}

} // namespace

void interact_with(InteractionKernel kernel, Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    // A count of exactly max_sparks still fits the columns.
    if (kernel == InteractionKernel::lanes && count <= max_sparks) {
        in_lanes(sparks, count, gravity, interaction_range_sq);
        return;
    }
    pair_loop(sparks, count, gravity, interaction_range_sq);
}

void interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    interact_with(InteractionKernel::lanes, sparks, count, gravity, interaction_range_sq);
}
