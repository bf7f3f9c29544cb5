/*
 * Checks which stored settings a saver accepts when it is constructed and what it writes back.
 * Nearly every test goes through saved(), which builds a saver from a message, has it save into a
 * fresh message and returns the four fields found there. A value that is missing, out of range or
 * of the wrong type shows up as its default: 16 sparks, trail length 24, gravity -3 and no
 * blending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "moteswarm.h"
#include "settings.h"

namespace {

struct Stored {
    int32 num_sparks;
    int32 trail_length;
    float gravity;
    bool blending;
};

// Reads the settings only through SaveState, so a failure can come from loading or from saving.
Stored saved(const BMessage& settings)
{
    // The constructor takes a non-const pointer, while callers pass temporaries and const
    // messages; the cast bridges the two.
    auto saver = std::make_unique<Moteswarm>(const_cast<BMessage*>(&settings), 0);
    BMessage out;
    EXPECT_EQ(saver->SaveState(&out), B_OK);
    Stored s {};
    EXPECT_EQ(out.FindInt32("num_sparks", &s.num_sparks), B_OK);
    EXPECT_EQ(out.FindInt32("trail_length", &s.trail_length), B_OK);
    EXPECT_EQ(out.FindFloat("gravity", &s.gravity), B_OK);
    EXPECT_EQ(out.FindBool("blending", &s.blending), B_OK);
    return s;
}

} // namespace

TEST(Settings, EmptyMessageGivesDefaults)
{
    const Stored s = saved(BMessage());
    EXPECT_EQ(s.num_sparks, 16);
    EXPECT_EQ(s.trail_length, 24);
    EXPECT_EQ(s.gravity, -3.0f);
    EXPECT_FALSE(s.blending);
}

// A number outside its range is replaced by the default, not moved to the nearest limit: 513
// sparks load as 16, not 512. Each limit is tested together with its neighbour just outside.
TEST(Settings, IntegerLimits)
{
    struct Case {
        const char* key;
        int32 stored;
        int32 loaded;
    };
    const Case cases[] = {
        { "num_sparks", 1, 16 },
        { "num_sparks", 2, 2 },
        { "num_sparks", 512, 512 },
        { "num_sparks", 513, 16 },
        { "num_sparks", -7, 16 },
        { "trail_length", 2, 24 },
        { "trail_length", 3, 3 },
        { "trail_length", 128, 128 },
        { "trail_length", 129, 24 },
    };
    for (const Case& c : cases) {
        // A fresh message for each case holds only the field under test.
        BMessage m;
        m.AddInt32(c.key, c.stored);
        const Stored s = saved(m);
        const int32 loaded = std::string(c.key) == "num_sparks" ? s.num_sparks : s.trail_length;
        EXPECT_EQ(loaded, c.loaded) << c.key << " stored as " << c.stored;
    }
}

// Widening a float to double is exact, so a stored -10.01f keeps its small excess over the limit
// and is refused. Compared as floats, the two would be equal and the value would be kept.
TEST(Settings, GravityLimitsAreComparedInDouble)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float stored;
        float loaded;
    };
    const Case cases[] = {
        { -10.0f, -10.0f },
        { 5.0f, 5.0f },
        { 0.0f, 0.0f },
        { -10.5f, -3.0f },
        { 6.0f, -3.0f },
        // The floats nearest to the limits lie outside them.
        { -10.01f, -3.0f },
        { 5.01f, -3.0f },
        { lowest_gravity, lowest_gravity },
        { std::nextafter(5.01f, 0.0f), std::nextafter(5.01f, 0.0f) },
        // Kept, a non-number would restart the swarm on every frame.
        { nan, -3.0f },
        { std::numeric_limits<float>::infinity(), -3.0f },
    };
    for (const Case& c : cases) {
        BMessage m;
        m.AddFloat("gravity", c.stored);
        // A NaN that was kept would fail here too, because it compares unequal to everything,
        // including -3.
        EXPECT_EQ(saved(m).gravity, c.loaded) << "stored " << c.stored;
    }
    // Shows that lowest_gravity is the last usable float: one step further down already falls
    // below the limit.
    EXPECT_LT(double(std::nextafter(lowest_gravity, -20.0f)), min_gravity);
}

TEST(Settings, FieldOfAnotherTypeCountsAsMissing)
{
    BMessage m;
    // Message fields are looked up by name and type together. The numbers here and below would be
    // in range, so only their types can cause the defaults.
    m.AddFloat("num_sparks", 100);
    m.AddInt64("trail_length", 50);
    m.AddDouble("gravity", -1);
    m.AddInt32("blending", 1);
    const Stored s = saved(m);
    EXPECT_EQ(s.num_sparks, 16);
    EXPECT_EQ(s.trail_length, 24);
    EXPECT_EQ(s.gravity, -3.0f);
    EXPECT_FALSE(s.blending);
}

TEST(Settings, SaveStateWritesWhatConstructionAccepted)
{
    BMessage m;
    m.AddInt32("num_sparks", 300);
    // Out of range on purpose: this field alone falls back to 24, while its three neighbours keep
    // their stored values.
    m.AddInt32("trail_length", 1000);
    m.AddFloat("gravity", 2.5f);
    m.AddBool("blending", true);
    auto saver = std::make_unique<Moteswarm>(&m, 0);
    BMessage out;
    ASSERT_EQ(saver->SaveState(&out), B_OK);

    // Exactly four fields, in this order and with these types.
    const struct {
        const char* name;
        type_code type;
    } expected[] = { { "num_sparks", B_INT32_TYPE }, { "trail_length", B_INT32_TYPE }, { "gravity", B_FLOAT_TYPE },
        { "blending", B_BOOL_TYPE } };
    ASSERT_EQ(out.CountNames(B_ANY_TYPE), 4);
    for (int32 i = 0; i < 4; i++) {
        char* name;
        type_code type;
        ASSERT_EQ(out.GetInfo(B_ANY_TYPE, i, &name, &type), B_OK);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(type, expected[i].type) << name;
    }
    // Loads the saved message into a second saver, so the values must also survive another round
    // trip.
    const Stored s = saved(out);
    EXPECT_EQ(s.num_sparks, 300);
    EXPECT_EQ(s.trail_length, 24);
    EXPECT_EQ(s.gravity, 2.5f);
    EXPECT_TRUE(s.blending);
}
