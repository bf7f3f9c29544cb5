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
            const float k_a = static_cast<float>(b.life / life_divisor * gravity * force_factor / dist_sq);
            a.vel += u * k_a;
            const float k_b = static_cast<float>(a.life / life_divisor * gravity * force_factor / dist_sq);
            b.vel += (-u) * k_b;
        }
    }
}

#if defined(__x86_64__)
// The swarm in columns on the stack (no allocation per frame), the kernel over
// them, and the velocities back into the sparks.
void in_lanes(InteractionKernel kernel, Spark* sparks, int32 count, float gravity,
    float interaction_range_sq)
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
        weight[i] = sparks[i].life / life_divisor * gravity * force_factor;
        vx[i] = sparks[i].vel.x;
        vy[i] = sparks[i].vel.y;
    }
    const InteractionColumns columns { x, y, weight, vx, vy };
    if (kernel == InteractionKernel::avx2)
        interaction_avx2::interact(columns, count, interaction_range_sq);
    else
        interaction_sse2::interact(columns, count, interaction_range_sq);
    for (int32 i = 0; i < count; i++)
        sparks[i].vel = Vect2D(vx[i], vy[i]);
}
#endif

} // namespace

bool interaction_kernel_available(InteractionKernel kernel)
{
    switch (kernel) {
#if defined(__x86_64__)
    case InteractionKernel::sse2:
#endif
    case InteractionKernel::pair_loop:
        return true;
#if defined(__x86_64__)
    case InteractionKernel::avx2:
        return __builtin_cpu_supports("avx2");
#endif
    default:
        return false;
    }
}

InteractionKernel best_interaction_kernel()
{
    if (interaction_kernel_available(InteractionKernel::avx2))
        return InteractionKernel::avx2;
    if (interaction_kernel_available(InteractionKernel::sse2))
        return InteractionKernel::sse2;
    return InteractionKernel::pair_loop;
}

void interact_with(InteractionKernel kernel, Spark* sparks, int32 count, float gravity,
    float interaction_range_sq)
{
#if defined(__x86_64__)
    if (kernel != InteractionKernel::pair_loop && count <= max_sparks
        && interaction_kernel_available(kernel)) {
        in_lanes(kernel, sparks, count, gravity, interaction_range_sq);
        return;
    }
#endif
    pair_loop(sparks, count, gravity, interaction_range_sq);
}

void interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    interact_with(best_interaction_kernel(), sparks, count, gravity, interaction_range_sq);
}
