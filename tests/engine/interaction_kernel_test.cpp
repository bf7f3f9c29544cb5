#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interaction.h"
#include "kernel_targets.h"
#include "step.h"
#include "step_fixture.h"

namespace {

// Bit for bit, except that any two non-numbers match: which of two operands'
// non-numbers an addition passes on is the compiler's choice even in the
// pair loop, and no later step tells one from another.
bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 // NOLINT(bugprone-suspicious-memory-comparison): bits, on purpose
        || (std::isnan(a) && std::isnan(b));
}

// A swarm crowded enough that many pairs are in range, some in the same
// place, some exactly at the range, some spent.
std::vector<Spark> crowd(unsigned seed, int32 count)
{
    std::srand(seed);
    std::vector<Spark> sparks;
    for (int32 i = 0; i < count; i++) {
        const float x = float(std::rand() % 4000) / 8;
        const float y = float(std::rand() % 4000) / 8;
        const Vect2D vel(float(std::rand() % 700 - 350) / 100, float(std::rand() % 700 - 350) / 100);
        sparks.push_back(placed(x, y, vel, std::rand() % 6 == 0 ? 0 : std::rand() % 1500 + 500));
    }
    if (count >= 8) {
        sparks[3].pos = sparks[1].pos;                                           // coincident: no push
        sparks[6].pos = Vect2D(sparks[5].pos.x + 100, sparks[5].pos.y);          // exactly at the range for gravity 1
        sparks[7].pos = Vect2D(sparks[2].pos.x + 0.5f, sparks[2].pos.y - 0.25f); // very close
    }
    return sparks;
}

} // namespace

using InteractionLanes = KernelTarget;

// The lanes move every spark exactly as the pair loop does, for swarms of
// every size around the lane width and for both signs of gravity.
TEST_P(InteractionLanes, SameBitsAsThePairLoop)
{
    for (const float gravity : { -3.0f, 5.0f, -10.0f, 1.0f }) {
        const float range_sq = frame_geometry(1023, 767, gravity).interaction_range_sq;
        for (const int32 count : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 61, 200, 512 }) {
            SCOPED_TRACE(testing::Message() << "gravity " << gravity << ", " << count << " sparks");
            std::vector<Spark> expected = crowd(unsigned(count) * 7 + 1, count);
            std::vector<Spark> actual = expected;
            interact_with(InteractionKernel::pair_loop, expected.data(), count, gravity, range_sq);
            interact_with(InteractionKernel::lanes, actual.data(), count, gravity, range_sq);
            for (int32 i = 0; i < count; i++) {
                ASSERT_TRUE(
                    same_bits(actual[i].vel.x, expected[i].vel.x) && same_bits(actual[i].vel.y, expected[i].vel.y))
                    << "spark " << i << ": (" << actual[i].vel.x << ", " << actual[i].vel.y << ") instead of ("
                    << expected[i].vel.x << ", " << expected[i].vel.y << ")";
            }
        }
    }
}

// Positions no real swarm reaches still give the pair loop's bits: a spark at
// a non-number or at infinity, and sparks a hair inside and outside the range.
TEST_P(InteractionLanes, SameBitsAtTheEdges)
{
    const float gravity = -3;
    const float range_sq = frame_geometry(1023, 767, gravity).interaction_range_sq;
    const float range = std::sqrt(range_sq);
    const float far[] = { std::nextafter(range, 0.0f), range, std::nextafter(range, 1e9f) };
    for (const float odd : { std::nanf(""), INFINITY, -INFINITY, 1e30f, 1e-30f }) {
        SCOPED_TRACE(testing::Message() << "odd coordinate " << odd);
        std::vector<Spark> expected = crowd(11, 24);
        expected[9].pos.x = odd;
        expected[13].pos.y = odd;
        for (int32 k = 0; k < 3; k++) {
            expected[14 + k].pos = Vect2D(expected[0].pos.x + far[k], expected[0].pos.y);
            expected[17 + k].pos = Vect2D(expected[0].pos.x, expected[0].pos.y - far[k]);
        }
        std::vector<Spark> actual = expected;
        interact_with(InteractionKernel::pair_loop, expected.data(), 24, gravity, range_sq);
        interact_with(InteractionKernel::lanes, actual.data(), 24, gravity, range_sq);
        for (int32 i = 0; i < 24; i++) {
            ASSERT_TRUE(same_bits(actual[i].vel.x, expected[i].vel.x) && same_bits(actual[i].vel.y, expected[i].vel.y))
                << "spark " << i << ": (" << actual[i].vel.x << ", " << actual[i].vel.y << ") instead of ("
                << expected[i].vel.x << ", " << expected[i].vel.y << ")";
        }
    }
}

INSTANTIATE_KERNEL_TARGETS(InteractionLanes);
