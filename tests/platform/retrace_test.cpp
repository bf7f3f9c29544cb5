#include <gtest/gtest.h>

#include <Screen.h>

#include "emulation/retrace.h"

namespace {

// Leaves no retrace source behind for the other tests.
struct RetraceSource {
    explicit RetraceSource(std::function<void()> wait) { emulation::set_retrace_source(std::move(wait)); }
    ~RetraceSource() { emulation::set_retrace_source({}); }
};

} // namespace

TEST(BScreen, ReturnsAtOnceWithoutARetraceSource)
{
    emulation::set_retrace_source({});
    BScreen screen(B_MAIN_SCREEN_ID);
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.WaitForRetrace(), B_OK);
}

TEST(BScreen, WaitsOnTheInstalledSource)
{
    int retraces = 0;
    {
        RetraceSource source([&] { retraces++; });
        BScreen screen(B_MAIN_SCREEN_ID);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(screen.WaitForRetrace(), B_OK);
        EXPECT_EQ(retraces, 3);
    }
    BScreen().WaitForRetrace();
    EXPECT_EQ(retraces, 3) << "the source was still called after its removal";
}
