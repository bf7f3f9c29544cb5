#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine_print.h"
#include "spark.h"
#include "step.h"
#include "step_fixture.h"

namespace {

constexpr AddressMap no_addresses {};

// Steps a spark once and returns its newest screen point.
struct Point {
    int32 x;
    int32 y;
    bool operator==(const Point&) const = default;
};

void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

Point newest(const Spark& s) { return Point { s.trail_x[s.head], s.trail_y[s.head] }; }

// Addresses are only formed, never written through, so any base will do.
constexpr uintptr_t fake_base = 0x40000000;

uint8* at(uintptr_t address) { return reinterpret_cast<uint8*>(address); }

intptr_t offset(const uint8* address, const AddressMap& map)
{
    return intptr_t(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(map.bits));
}

} // namespace

TEST(FrameGeometry, BlocksAndScalesFollowTheScreen)
{
    struct Case {
        int32 width;
        int32 height;
        int32 block_w;
        int32 block_h;
        float scale_x;
        float scale_y;
    };
    const Case cases[] = {
        { 640, 480, 3, 3, 0.639f, 0.479f },
        { 800, 600, 3, 3, 0.799f, 0.599f },
        { 1024, 768, 4, 4, 1.023f, 0.767f },
        { 1152, 864, 5, 5, 1.151f, 0.863f },
        { 1280, 1024, 6, 6, 1.279f, 1.023f },
        { 1600, 1200, 7, 7, 1.599f, 1.199f },
        // Blocks shrink to nothing below bounds of 205 x 154.
        { 205, 154, 0, 0, 0.204f, 0.153f },
        { 206, 155, 1, 1, 0.205f, 0.154f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const FrameGeometry g = screen_geometry(c.width, c.height);
        EXPECT_EQ(g.view_width, float(c.width - 1));
        EXPECT_EQ(g.view_height, float(c.height - 1));
        EXPECT_EQ(g.block_w, c.block_w);
        EXPECT_EQ(g.block_h, c.block_h);
        EXPECT_EQ(g.scale_x, c.scale_x);
        EXPECT_EQ(g.scale_y, c.scale_y);
    }
}

TEST(FrameGeometry, InteractionRangeIsSquaredAndSignless)
{
    struct Case {
        float gravity;
        float range_sq;
    };
    for (const Case c : { Case { -3, 30000 }, Case { 1, 10000 }, Case { -1, 10000 }, Case { 0, 0 } }) {
        EXPECT_EQ(frame_geometry(1023, 767, c.gravity).interaction_range_sq, c.range_sq) << "gravity " << c.gravity;
    }
}

TEST(ResetDue, OnFrameZeroAndWhenAnySettingChanges)
{
    // Every field differs from a fresh record, so each must be copied.
    const Settings recorded { 16, 24, -3, true };
    ResetRecord record;
    record_reset(record, recorded);

    struct Case {
        const char* what;
        int32 frame;
        Settings settings;
        bool due;
    };
    const Case cases[] = {
        { "frame 0, nothing changed", 0, recorded, true },
        { "nothing changed", 1, recorded, false },
        { "num_sparks", 5, { 17, 24, -3, true }, true },
        { "trail_length", 5, { 16, 25, -3, true }, true },
        { "gravity", 5, { 16, 24, -3.5f, true }, true },
        { "gravity by one float", 5, { 16, 24, std::nextafter(-3.0f, 0.0f), true }, true },
        { "blending", 5, { 16, 24, -3, false }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(reset_due(c.frame, c.settings, record), c.due) << c.what;
}

TEST(ResetDue, ComparesGravityAsFloats)
{
    const Settings zero { 16, 24, 0.0f, false };
    ResetRecord record;
    record_reset(record, zero);
    EXPECT_FALSE(reset_due(3, Settings { 16, 24, -0.0f, false }, record));

    const Settings nan { 16, 24, std::numeric_limits<float>::quiet_NaN(), false };
    for (int32 frame = 1; frame <= 3; frame++) {
        record_reset(record, nan);
        EXPECT_TRUE(reset_due(frame, nan, record)) << "frame " << frame;
    }
}

// Field (0, 0) is the top-left pixel and (1000, 1000) the bottom-right; the
// exact product of the float scale and the position is truncated.
TEST(UpdateSpark, MapsTheFieldOntoTheView)
{
    struct Case {
        int32 width;
        int32 height;
        Vect2D pos;
        Point pixel;
    };
    const Case cases[] = {
        { 1024, 768, { 0, 0 }, { 0, 0 } },
        { 1024, 768, { 500, 500 }, { 511, 383 } },
        { 1024, 768, { 1000, 1000 }, { 1023, 767 } },
        // The scales round below the quotient; a float product would round back up.
        { 1600, 1200, { 1000, 1000 }, { 1598, 1199 } },
        { 640, 480, { 1000, 1000 }, { 638, 479 } },
        { 800, 600, { 1000, 1000 }, { 799, 598 } },
        { 1152, 864, { 1000, 1000 }, { 1151, 862 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << testing::PrintToString(c.pos));
        // At rest on the field a spark stays where it is.
        Spark s = placed(c.pos.x, c.pos.y);
        update_spark(s, screen_geometry(c.width, c.height), no_addresses);
        EXPECT_EQ(s.pos, c.pos);
        EXPECT_EQ(newest(s), c.pixel);
    }
}

TEST(UpdateSpark, TruncatesTowardZeroJustOffTheField)
{
    const FrameGeometry g = screen_geometry(1024, 768);
    ASSERT_EQ(g.scale_x, 1.023f);
    struct Case {
        float x;
        int32 pixel;
    };
    for (const Case c : { Case { -0.5f, 0 }, Case { -0.97f, 0 }, Case { -0.98f, -1 } }) {
        // Steered back at speed 1 along the x axis, so it lands on c.x.
        Spark s = placed(c.x - 1, 500);
        update_spark(s, g, no_addresses);
        ASSERT_NEAR(s.pos.x, c.x, 1e-6f);
        EXPECT_EQ(newest(s), (Point { c.pixel, 383 })) << "x " << c.x;
    }
}

// Speeds are held between 1 and 3.5; a spark on the field is not steered.
TEST(UpdateSpark, SpeedLimits)
{
    struct Case {
        Vect2D vel;
        Vect2D limited;
    };
    const Case cases[] = {
        { { 3.5f, 0 }, { 3.5f, 0 } },
        // Exactly 3.5 long, but rescaling would move x by one float.
        { { 0.87500006f, 3.38886046f }, { 0.87500006f, 3.38886046f } },
        { { 3.6f, 0 }, { 3.5f, 0 } },
        { { 0, -20 }, { 0, -3.5f } },
        { { 2, -1.5f }, { 2, -1.5f } },
        { { 0.999f, 0 }, { 1, 0 } },
        { { 0, -0.5f }, { 0, -1 } },
        { { 0, 0 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.vel));
        Spark s = placed(500, 500, c.vel);
        update_spark(s, screen_geometry(1024, 768), no_addresses);
        EXPECT_EQ(s.vel, c.limited);
        EXPECT_EQ(s.pos, Vect2D(500 + c.limited.x, 500 + c.limited.y));
    }

    Spark fast = placed(500, 500, Vect2D(3, 3));
    update_spark(fast, screen_geometry(1024, 768), no_addresses);
    EXPECT_NEAR(fast.vel.magnitude(), 3.5f, 1e-6f);
    EXPECT_EQ(fast.vel.x, fast.vel.y);
}

// The field's edges are on it; steering uses the position before the move.
TEST(UpdateSpark, SteersOnlyOffTheField)
{
    const FrameGeometry g = screen_geometry(1024, 768);
    const float below = std::nextafter(0.0f, -1.0f);
    const float above = std::nextafter(1000.0f, 2000.0f);
    struct Case {
        Vect2D pos;
        bool steered;
    };
    const Case cases[] = {
        { { 0, 500 }, false },
        { { 1000, 500 }, false },
        { { 500, 0 }, false },
        { { 500, 1000 }, false },
        { { below, 500 }, true },
        { { above, 500 }, true },
        { { 500, below }, true },
        { { 500, above }, true },
    };
    for (const Case& c : cases) {
        Spark s = placed(c.pos.x, c.pos.y, Vect2D(0, 2));
        update_spark(s, g, no_addresses);
        EXPECT_EQ(s.vel != Vect2D(0, 2), c.steered)
            << testing::PrintToString(c.pos) << " -> " << testing::PrintToString(s.vel);
    }

    Spark leaving = placed(999, 500, Vect2D(2, 0));
    update_spark(leaving, g, no_addresses);
    EXPECT_EQ(leaving.vel, Vect2D(2, 0));
    EXPECT_EQ(leaving.pos, Vect2D(1001, 500));
    update_spark(leaving, g, no_addresses);
    EXPECT_EQ(leaving.vel, Vect2D(2 - 0.1f, 0));
}

// With nobody near, a new spark leaves its edge at speed 1 towards the centre.
TEST(UpdateSpark, SpawnedSparkHeadsForTheCentre)
{
    const FrameGeometry g = screen_geometry(1024, 768);
    bool edge_seen[4] = {};
    for (unsigned seed = 1; seed <= 64; seed++) {
        SCOPED_TRACE(seed);
        Spark s;
        std::srand(seed);
        spawn_spark(s, 24, g.view_width, g.view_height);
        const Vect2D start = s.pos;
        edge_seen[start.x == -100 ? 0 : start.x == 1100 ? 1 : start.y == -100 ? 2 : 3] = true;

        update_spark(s, g, no_addresses);
        EXPECT_NEAR(s.vel.magnitude(), 1.0f, 1e-6f);
        const Vect2D towards(500 - start.x, 500 - start.y);
        const double cross = double(s.vel.x) * towards.y - double(s.vel.y) * towards.x;
        EXPECT_NEAR(cross / towards.magnitude(), 0.0, 1e-6);
        EXPECT_GT(dot_product(s.vel, towards), 0.0f);
        EXPECT_EQ(s.pos, Vect2D(start.x + s.vel.x, start.y + s.vel.y));
        EXPECT_EQ(s.head, 1);
    }
    EXPECT_TRUE(edge_seen[0] && edge_seen[1] && edge_seen[2] && edge_seen[3]);
}

// Each step writes one slot, the one after head, wrapping from 127 to 0.
TEST(UpdateSpark, AdvancesTheRing)
{
    for (const int32 head : { 0, 5, 126, 127 }) {
        SCOPED_TRACE(head);
        Spark s = placed(500, 500);
        for (int32 k = 0; k < trail_ring_size; k++)
            s.trail_x[k] = s.trail_y[k] = -7;
        s.head = head;
        update_spark(s, screen_geometry(1024, 768), no_addresses);
        const int32 expected = head == 127 ? 0 : head + 1;
        EXPECT_EQ(s.head, expected);
        for (int32 k = 0; k < trail_ring_size; k++) {
            const Point want = k == expected ? Point { 511, 383 } : Point { -7, -7 };
            ASSERT_EQ((Point { s.trail_x[k], s.trail_y[k] }), want) << "slot " << k;
        }
    }
}

TEST(UpdateSpark, FormsAddressesForEachPixelSize)
{
    struct Case {
        int32 pixel_size;
        intptr_t offset;
    };
    // A 1000 x 1000 view has scale 1, so field (10, 20) is pixel (10, 20).
    const FrameGeometry g = frame_geometry(1000, 1000, -3);
    for (const Case c : { Case { 4, 81960 }, Case { 3, 30 + 20 * 4096 }, Case { 2, 20 + 20 * 4096 } }) {
        const AddressMap map { at(fake_base), 4096, c.pixel_size, 1, true };
        Spark s = placed(10, 20);
        update_spark(s, g, map);
        ASSERT_EQ(newest(s), (Point { 10, 20 }));
        EXPECT_EQ(offset(s.trail_addr[s.head], map), c.offset) << "pixel size " << c.pixel_size;
    }

    // Off-screen points get addresses too, before the buffer's start.
    const AddressMap map { at(fake_base), 4096, 4, 1, true };
    EXPECT_EQ(offset(pixel_address(map, -102, -76), map), -(102 * 4 + 76 * 4096));
}

// addr_valid counts the newest slots formed under the current description.
TEST(UpdateSpark, KeepsTrackOfValidAddresses)
{
    const FrameGeometry g = frame_geometry(1000, 1000, -3);
    AddressMap map { at(fake_base), 4096, 4, 1, true };
    Spark s = placed(10, 20);
    for (int32 frame = 1; frame <= trail_ring_size + 2; frame++) {
        update_spark(s, g, map);
        ASSERT_EQ(s.addr_valid, std::min(frame, trail_ring_size)) << "frame " << frame;
        ASSERT_EQ(s.addr_generation, 1u);
    }

    // A new description starts a new run.
    map.generation = 2;
    map.bits = at(fake_base + 0x100000);
    update_spark(s, g, map);
    EXPECT_EQ(s.addr_valid, 1);
    EXPECT_EQ(s.addr_generation, 2u);
    EXPECT_EQ(offset(s.trail_addr[s.head], map), 81960);
    update_spark(s, g, map);
    EXPECT_EQ(s.addr_valid, 2);

    // Without direct drawing nothing is valid and no address is written.
    map.enabled = false;
    uint8* const before = s.trail_addr[(s.head + 1) & trail_ring_mask];
    update_spark(s, g, map);
    EXPECT_EQ(s.addr_valid, 0);
    EXPECT_EQ(s.trail_addr[s.head], before);

    // Coming back under the same description still starts from one.
    map.enabled = true;
    update_spark(s, g, map);
    EXPECT_EQ(s.addr_valid, 1);
    EXPECT_EQ(s.addr_generation, 2u);
}

#ifndef NDEBUG
// Debug builds stop at a head outside the ring rather than write past it.
TEST(UpdateSparkDeathTest, HeadOutsideTheRing)
{
    for (const int32 head : { -1, trail_ring_size }) {
        Spark s = placed(500, 500);
        s.head = head;
        EXPECT_DEATH(update_spark(s, screen_geometry(1024, 768), no_addresses), "outside its ring") << head;
    }
}
#endif
