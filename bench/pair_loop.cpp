/*
 * Runs the interaction one pair at a time: each unordered pair is met once and changes both
 * velocities, while positions and lives are only read, so the sparks have to be moved afterwards.
 */
#include "pair_loop.h"

namespace {

constexpr double life_divisor = 2000;
constexpr double force_factor = 100;

} // namespace

void pair_loop_interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq)
{
    for (int32 i = 0; i < count - 1; i++) {
        Spark& a = sparks[i];
        for (int32 j = i + 1; j < count; j++) {
            Spark& b = sparks[j];
            const float dx = b.pos.x - a.pos.x;
            const float dy = b.pos.y - a.pos.y;
            const double dist_sq = double(dx) * dx + double(dy) * dy;
            // Coincident sparks are skipped as well, since the force divides by dist_sq.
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
