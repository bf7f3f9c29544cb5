#include <gtest/gtest.h>

#include "render_stage.h"
#include "swarm_run.h"

// Every trail slot holds the spawn point, which lies outside the drawn area,
// so the frame after a reset leaves the black screen black.
TEST(FirstFrame, AfterAResetNothingIsDrawn)
{
    const struct {
        int32 width;
        int32 height;
        int32 trail_length;
    } screens[] = {
        { 412, 310, 24 },
        { 64, 48, 128 }, // blocks of 0 x 0: single pixels through the view
        { 1024, 768, 3 },
    };
    constexpr unsigned seeds = 6;
    for (const auto& s : screens) {
        for (const bool direct : { false, true }) {
            for (unsigned seed = 1; seed <= seeds; seed++) {
                SCOPED_TRACE(::testing::Message()
                    << s.width << " x " << s.height << ", " << (direct ? "direct" : "view") << ", seed " << seed);
                SwarmRun run(s.width, s.height, B_RGB32, 0, Settings { 32, s.trail_length, -3, false });
                if (direct)
                    run.connect();
                run.start(seed);
                run.frame();
                EXPECT_TRUE(all_zero(run.screen));
            }
        }
    }
}

// The check above could pass on a swarm that never shows; this one does.
TEST(FirstFrame, TheSwarmShowsSoonAfter)
{
    SwarmRun run(412, 310, B_RGB32, 0, Settings { 32, 24, -3, false });
    run.connect();
    run.start(1);
    for (int frame = 0; frame < 150; frame++)
        run.frame();
    EXPECT_FALSE(all_zero(run.screen));
}
