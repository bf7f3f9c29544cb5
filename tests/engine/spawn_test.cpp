/*
 * Checks what spawn_spark writes into a spark by seeding the global std::rand generator and
 * predicting the result. One helper replays a seed's values, another spawns from the same seed,
 * and the tests compare the two or look at the spark's fields alone. Because that generator is
 * shared state, each expectation depends on when srand was last called and how many values have
 * been taken since. The tests cover positions, life, colour steps, ring contents, overwriting of
 * old fields and repeatability.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "engine_print.h"
#include "spark.h"

namespace {

constexpr int32 default_trail = 24;
constexpr float width_1024 = 1023; // bounds (0, 0, 1023, 767)
constexpr float height_768 = 767;
constexpr int draws_per_spawn = 7;

// The order matters: the values index expected_across, and the same order is used for
// expected_pos, where the third draw modulo 4 picks the edge.
enum Edge { left, right, top, bottom };

// The generator's next values for a seed, replayed outside the spawn.
struct Draws {
    // One value more than a spawn takes, so a test can tell whether the generator stands exactly
    // after the seventh.
    int value[draws_per_spawn + 1];
};

// Reseeds the shared generator, so call it before the spawn whose following value is to be
// checked, not after.
Draws replay(unsigned seed)
{
    Draws d;
    std::srand(seed);
    for (int& v : d.value)
        v = std::rand();
    return d;
}

// Leaves the generator just past the spawn's own draws, which lets the caller inspect the next
// value.
Spark spawned(unsigned seed, int32 trail_length = default_trail, float width = width_1024, float height = height_768)
{
    Spark s;
    std::srand(seed);
    spawn_spark(s, trail_length, width, height);
    return s;
}

// The exact comparisons are unambiguous: the coordinate along an edge lies in 0 ... 999, so it
// can't equal -100 or 1100.
Edge edge_of(const Spark& s)
{
    if (s.pos.x == -100)
        return left;
    if (s.pos.x == 1100)
        return right;
    return s.pos.y == -100 ? top : bottom;
}

bool slots_uniform(const Spark& s)
{
    const auto same = [](const int32* ring) {
        return std::all_of(ring, ring + trail_ring_size, [ring](int32 v) { return v == ring[0]; });
    };
    return same(s.trail_x) && same(s.trail_y);
}

} // namespace

TEST(Spawn, TakesSevenValuesInOrder)
{
    for (unsigned seed = 1; seed <= 200; seed++) {
        SCOPED_TRACE(seed);
        const Draws d = replay(seed);
        const Spark s = spawned(seed);
        EXPECT_EQ(std::rand(), d.value[draws_per_spawn]) << "not exactly seven values taken";

        const float a = float(d.value[0] % 1000);
        const float b = float(d.value[1] % 1000);
        const Vect2D expected_pos[] = { { -100, b }, { 1100, b }, { a, -100 }, { a, 1100 } };
        EXPECT_EQ(s.pos, expected_pos[d.value[2] % 4]);
        EXPECT_EQ(s.life, d.value[3] % 1500 + 500);
        // The modulo applies before the division: a draw of 1000 gives 232, then 232 / 24 = 9.
        const Rgb step { uint8(d.value[4] % 256 / default_trail), uint8(d.value[5] % 256 / default_trail),
            uint8(d.value[6] % 256 / default_trail) };
        EXPECT_EQ(s.color_step, step);
    }
}

// Every edge maps off the 1024 x 768 screen; the other coordinate is a whole
// number 0 ... 999, and 500 along an edge lands on the screen's centre line.
TEST(Spawn, SpawnPointsMapOffScreen)
{
    bool edge_seen[4] = {};
    bool centre_x = false;
    bool centre_y = false;
    for (unsigned seed = 1; seed < 100000 && !(centre_x && centre_y); seed++) {
        const Spark s = spawned(seed);
        const Edge edge = edge_of(s);
        edge_seen[edge] = true;
        const bool sideways = edge == left || edge == right;
        const float along = sideways ? s.pos.y : s.pos.x;
        ASSERT_TRUE(along >= 0 && along <= 999 && along == std::floor(along))
            << "seed " << seed << " pos " << testing::PrintToString(s.pos);
        // Positions scale by 1.023 across and 0.767 down, then truncate toward zero: -100 gives
        // -102.3 and so -102, 1100 gives 1125; vertically -76 and 843.
        const int32 expected_across[] = { -102, 1125, -76, 843 };
        const int32 across = sideways ? s.trail_x[0] : s.trail_y[0];
        const int32 along_px = sideways ? s.trail_y[0] : s.trail_x[0];
        ASSERT_EQ(across, expected_across[edge]) << "seed " << seed;
        ASSERT_GE(along_px, 0);
        // Even 999 stays inside the bounds: 999 * 0.767 is pixel 766, and 999 * 1.023 is pixel
        // 1021.
        ASSERT_LT(along_px, sideways ? 767 : 1023);
        if (along == 500) {
            EXPECT_EQ(along_px, sideways ? 383 : 511) << "seed " << seed;
            (sideways ? centre_y : centre_x) = true;
        }
    }
    EXPECT_TRUE(edge_seen[left] && edge_seen[right] && edge_seen[top] && edge_seen[bottom]);
    EXPECT_TRUE(centre_x && centre_y);
}

TEST(Spawn, ResetsTheWholeRecord)
{
    uint8 junk[1];
    for (unsigned seed = 1; seed <= 500; seed++) {
        SCOPED_TRACE(seed);
        Spark s;
        s.vel = Vect2D(3, -2);
        s.head = 77;
        s.trail_count = 5;
        s.addr_valid = 40;
        s.addr_generation = 9;
        // Every slot gets a different value, so a slot the spawn failed to overwrite would break
        // the uniformity check below.
        for (int32 k = 0; k < trail_ring_size; k++) {
            s.trail_x[k] = k;
            s.trail_y[k] = -k;
            s.trail_addr[k] = junk;
        }
        std::srand(seed);
        spawn_spark(s, default_trail, width_1024, height_768);

        EXPECT_EQ(s.vel, Vect2D(0, 0));
        EXPECT_EQ(s.head, 0);
        EXPECT_EQ(s.trail_count, default_trail);
        EXPECT_GE(s.life, 500);
        EXPECT_LE(s.life, 1999);
        EXPECT_TRUE(slots_uniform(s)) << s.trail_x[0] << ", " << s.trail_y[0];
        // No address of an earlier buffer survives a spawn.
        EXPECT_EQ(s.addr_valid, 0);
    }
}

TEST(Spawn, ColourStepsFitTheTrail)
{
    struct Case {
        int32 trail_length;
        int max_step;
    };
    // The largest step is 255 divided by the trail length, rounded down: 85, 10 and 1. Step times
    // length therefore never passes 255.
    for (const Case c : { Case { 3, 85 }, Case { 24, 10 }, Case { 128, 1 } }) {
        SCOPED_TRACE(c.trail_length);
        int highest = 0;
        int black = 0;
        constexpr int spawns = 4000;
        for (unsigned seed = 1; seed <= spawns; seed++) {
            const Rgb step = spawned(seed, c.trail_length).color_step;
            highest = std::max({ highest, int(step.red), int(step.green), int(step.blue) });
            black += step == Rgb { 0, 0, 0 };
        }
        // Equality needs the top step to turn up: at length 3 only a channel value of 255 yields
        // 85, hence the thousands of spawns.
        EXPECT_EQ(highest, c.max_step);
        if (c.trail_length == 128) {
            // A step is 0 for half of the values, so one spark in eight is black.
            EXPECT_NEAR(double(black) / spawns, 0.125, 0.02) << black;
        }
    }
}

TEST(Spawn, SameGeneratorStateGivesTheSameSwarm)
{
    constexpr int count = 16;
    Spark first[count];
    Spark second[count];
    std::srand(4711);
    for (Spark& s : first)
        spawn_spark(s, default_trail, width_1024, height_768);
    std::srand(4711);
    // The old position and life are set first, so a spawn that let them show through would differ
    // from the first swarm.
    for (Spark& s : second) {
        s.pos = Vect2D(1, 1);
        s.life = 3;
        spawn_spark(s, default_trail, width_1024, height_768);
    }
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(i);
        const Spark& a = first[i];
        const Spark& b = second[i];
        EXPECT_EQ(a.pos, b.pos);
        EXPECT_EQ(a.vel, b.vel);
        EXPECT_EQ(a.life, b.life);
        EXPECT_EQ(a.color_step, b.color_step);
        EXPECT_EQ(a.head, b.head);
        EXPECT_EQ(a.trail_count, b.trail_count);
        EXPECT_TRUE(std::equal(std::begin(a.trail_x), std::end(a.trail_x), b.trail_x));
        EXPECT_TRUE(std::equal(std::begin(a.trail_y), std::end(a.trail_y), b.trail_y));
    }
    // Consecutive spawns differ: each takes its own values.
    EXPECT_FALSE(first[0].pos == first[1].pos && first[0].life == first[1].life);
}
