/*
 * Works out a frame's view-dependent numbers, decides whether the swarm must restart, and advances
 * the sparks by one frame. The geometry is computed first, since its scales turn field positions
 * into trail pixels and its range bounds the pair interaction. Each spark's update then steers,
 * limits speed, moves and records a trail point, in that order, so the recorded point reflects the
 * new velocity.
 */
#include "step.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr float field_min = 0;
constexpr float field_max = 1000;
constexpr float steering_target = 500;
constexpr float steering_strength = 0.1f;
constexpr float lowest_speed = 1;
constexpr float highest_speed = 3.5f;

} // namespace

FrameGeometry frame_geometry(float view_width, float view_height, float gravity)
{
    FrameGeometry g;
    g.view_width = view_width;
    g.view_height = view_height;
    // Truncated: a view 800 wide gives 800 / 1024 x 5 = 3.9, hence 3, and one under 205 wide gives
    // 0.
    g.block_w = static_cast<int32>(double(view_width) * double(0.0009765625f) * 5);
    g.block_h = static_cast<int32>(double(view_height) / double(768.0f) * 5);
    g.scale_x = static_cast<float>(double(view_width) / 1000);
    g.scale_y = static_cast<float>(double(view_height) / 1000);
    // The sign of gravity is dropped, so -3 and 3 both give 30000.
    g.interaction_range_sq = static_cast<float>(std::fabs(double(gravity)) * 100 / 0.01);
    return g;
}

bool reset_due(int32 frame, const Settings& s, const ResetRecord& r)
{
    return frame == 0 || s.num_sparks != r.last_num_sparks || s.trail_length != r.last_trail_length
        || s.gravity != r.last_gravity || s.blending != r.last_blending;
}

void record_reset(ResetRecord& r, const Settings& s)
{
    r.last_gravity = s.gravity;
    r.last_num_sparks = s.num_sparks;
    r.last_trail_length = s.trail_length;
    r.last_blending = s.blending;
}

void update_spark(Spark& s, const FrameGeometry& g, const AddressMap& addresses)
{
    if (s.pos.x < field_min || s.pos.y < field_min || s.pos.x > field_max || s.pos.y > field_max) {
        const Vect2D towards(steering_target - s.pos.x, steering_target - s.pos.y);
        s.vel += towards.unit() * steering_strength;
    }

    const float speed = s.vel.magnitude();
    // A spark at rest stays at rest, because unit() of a zero vector is (0, 0).
    if (speed < lowest_speed)
        s.vel = s.vel.unit() * lowest_speed;
    else if (speed > highest_speed)
        s.vel = s.vel.unit() * highest_speed;

    s.pos.x = s.pos.x + s.vel.x;
    s.pos.y = s.pos.y + s.vel.y;

    assert(s.head >= 0 && s.head < trail_ring_size && "trail head outside its ring");
    s.head = s.head + 1 > trail_ring_mask ? 0 : s.head + 1;
    // The product of two floats is exact in double; truncating it, not its
    // float rounding, gives the pixel.
    s.trail_x[s.head] = static_cast<int32>(double(g.scale_x) * s.pos.x);
    s.trail_y[s.head] = static_cast<int32>(double(g.scale_y) * s.pos.y);

    if (!addresses.enabled) {
        // Forgets the recorded addresses, as this point has none and would leave a gap in the run
        // back from head.
        s.addr_valid = 0;
        return;
    }
    s.trail_addr[s.head] = pixel_address(addresses, s.trail_x[s.head], s.trail_y[s.head]);
    if (s.addr_valid > 0 && s.addr_generation == addresses.generation) {
        s.addr_valid = std::min(s.addr_valid + 1, trail_ring_size);
    } else {
        // Addresses from another generation no longer count, so the run restarts with this point
        // alone.
        s.addr_generation = addresses.generation;
        s.addr_valid = 1;
    }
}

void step_swarm(Spark* sparks, const Settings& s, const FrameGeometry& g, const AddressMap& addresses)
{
    // Runs before any spark moves, so that no pair mixes an old position with a new one.
    interact(sparks, s.num_sparks, s.gravity, g.interaction_range_sq);
    for (int32 i = 0; i < s.num_sparks; i++)
        update_spark(sparks[i], g, addresses);
}
