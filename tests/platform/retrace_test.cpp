/*
 * Checks that BScreen::WaitForRetrace calls the retrace source set on the current main display,
 * once per wait, and still returns B_OK when there is no display or no source.
 */
#include <gtest/gtest.h>

#include <optional>

#include <Screen.h>

#include "emulation/display.h"

TEST(BScreen, ReturnsAtOnceWithoutADisplayOrARetraceSource)
{
    BScreen screen(B_MAIN_SCREEN_ID);
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.WaitForRetrace(), B_OK);
    emulation::Display display(4, 3, B_RGB32);
    EXPECT_EQ(screen.WaitForRetrace(), B_OK);
}

// The main screen is the display made last; when it goes, the one before it
// is the main screen again.
TEST(BScreen, WaitsOnTheMainDisplaysRetrace)
{
    int first_waits = 0;
    int second_waits = 0;
    emulation::Display first(4, 3, B_RGB32);
    first.SetRetraceSource([&] { first_waits++; });
    {
        std::optional<emulation::Display> second(std::in_place, 2, 2, B_RGB16);
        second->SetRetraceSource([&] { second_waits++; });
        BScreen screen(B_MAIN_SCREEN_ID);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(screen.WaitForRetrace(), B_OK);
        EXPECT_EQ(second_waits, 3);
        EXPECT_EQ(first_waits, 0);
        // An empty function takes the source away; second is still the main display, so the wait
        // must not fall back to first's source.
        second->SetRetraceSource({});
        BScreen().WaitForRetrace();
        EXPECT_EQ(second_waits, 3) << "a removed source was still called";
    }
    // second was destroyed at the brace above, which makes first the main display again.
    BScreen().WaitForRetrace();
    EXPECT_EQ(first_waits, 1);
    EXPECT_EQ(second_waits, 3);
}
