#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine_print.h"
#include "step.h"
#include "step_fixture.h"

namespace {

float range_for(float gravity) { return frame_geometry(1023, 767, gravity).interaction_range_sq; }

} // namespace

// Two sparks 10 units apart on the x axis: each push is weighted by the
// partner's life and points away for negative gravity, towards for positive.
TEST(Interaction, PushesWeightedByThePartnersLife)
{
    struct Case {
        float gravity;
        int32 life_a;
        int32 life_b;
        Vect2D vel_a;
        Vect2D vel_b;
    };
    const Case cases[] = {
        { -3, 1000, 1000, { -1.5f, 0 }, { 1.5f, 0 } },
        { -3, 1000, 500, { -0.75f, 0 }, { 1.5f, 0 } },
        { 1, 1000, 1000, { 0.5f, 0 }, { -0.5f, 0 } },
        // A spent spark still feels the push but gives none.
        { -3, 0, 1000, { -1.5f, 0 }, { 0, 0 } },
        // No range at all.
        { 0, 1000, 1000, { 0, 0 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gravity " << c.gravity << " lives " << c.life_a << ", " << c.life_b);
        Spark sparks[] = { placed(500, 500, { 0, 0 }, c.life_a), placed(510, 500, { 0, 0 }, c.life_b) };
        interact(sparks, 2, c.gravity, range_for(c.gravity));
        EXPECT_EQ(sparks[0].vel, c.vel_a);
        EXPECT_EQ(sparks[1].vel, c.vel_b);
        EXPECT_EQ(sparks[0].pos, Vect2D(500, 500));
        EXPECT_EQ(sparks[1].pos, Vect2D(510, 500));
    }
}

// Inclusive at the range, exclusive one float beyond it, in any direction.
TEST(Interaction, RangeIncludesItsEdge)
{
    struct Case {
        float gravity;
        float dx;
        float dy;
        bool interacts;
    };
    const Case cases[] = {
        { -1, 100, 0, true },
        { -1, std::nextafter(100.0f, 200.0f), 0, false },
        { -1, 60, 80, true },
        { -1, 60, std::nextafter(80.0f, 100.0f), false },
        { -4, 0, -200, true },
        { -4, 0, std::nextafter(-200.0f, -300.0f), false },
        // The floats on either side of sqrt(30000).
        { -3, 173.205078f, 0, true },
        { -3, 173.205093f, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(9) << "gravity " << c.gravity << " d (" << c.dx << ", "
                                        << c.dy << ")");
        // From the origin the differences are exactly dx and dy.
        Spark sparks[] = { placed(0, 0), placed(c.dx, c.dy) };
        interact(sparks, 2, c.gravity, range_for(c.gravity));
        EXPECT_EQ(sparks[0].vel != Vect2D(0, 0), c.interacts) << testing::PrintToString(sparks[0].vel);
        EXPECT_EQ(sparks[1].vel != Vect2D(0, 0), c.interacts) << testing::PrintToString(sparks[1].vel);
    }
}

// Every pair sees the positions from before the frame, and a spark gathers the
// pushes of all its partners; a coincident pair is skipped, not the rest.
TEST(Interaction, PushesAddUpOverPartners)
{
    Spark line[] = { placed(490, 500), placed(500, 500), placed(510, 500) };
    interact(line, 3, -3, range_for(-3));
    EXPECT_EQ(line[0].vel, Vect2D(-1.5f - 0.375f, 0));
    EXPECT_EQ(line[1].vel, Vect2D(0, 0));
    EXPECT_EQ(line[2].vel, Vect2D(1.5f + 0.375f, 0));

    Spark coincident[] = { placed(500, 500, { 1, 2 }), placed(500, 500, { 1, 2 }), placed(500, 510) };
    interact(coincident, 3, -3, range_for(-3));
    EXPECT_EQ(coincident[0].vel, Vect2D(1, 2 - 1.5f));
    EXPECT_EQ(coincident[1].vel, Vect2D(1, 2 - 1.5f));
    EXPECT_EQ(coincident[2].vel, Vect2D(0, 3));
}

// Only the first `count` records take part.
TEST(Interaction, LeavesRecordsBeyondTheCountAlone)
{
    Spark sparks[] = { placed(500, 500), placed(510, 500), placed(505, 500) };
    interact(sparks, 2, -3, range_for(-3));
    EXPECT_EQ(sparks[0].vel, Vect2D(-1.5f, 0));
    EXPECT_EQ(sparks[2].vel, Vect2D(0, 0));
    Spark lone[] = { placed(500, 500) };
    interact(lone, 1, -3, range_for(-3));
    EXPECT_EQ(lone[0].vel, Vect2D(0, 0));
}
