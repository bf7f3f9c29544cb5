#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render_stage.h"

// Living while life > 0, then one fading pass per trail point, then the
// respawn in the pass after the last one.
TEST(LifeCountdown, LifeRunsOutThenTheTrailFadesThenTheSparkRespawns)
{
    RenderStage stage(16, 12, 2, 2);
    stage.sparks = { hand_spark({ 10, 10, 10 }, 3, 3, 2) };
    // What a spawn would give: a new life and a full trail.
    stage.on_respawn = [&](int32 i) {
        stage.sparks[static_cast<size_t>(i)].life = 7;
        stage.sparks[static_cast<size_t>(i)].trail_count = 3;
    };

    using State = std::array<int32, 3>; // life, trail_count, respawns so far
    std::vector<State> states;
    for (int pass = 0; pass < 7; pass++) {
        stage.pass();
        const Spark& s = stage.sparks[0];
        states.push_back({ s.life, s.trail_count, static_cast<int32>(stage.respawned.size()) });
    }
    const std::vector<State> expected = {
        { 1, 3, 0 },
        { 0, 3, 0 }, // life has run out
        { 0, 2, 0 },
        { 0, 1, 0 },
        { 0, 0, 0 },
        { 7, 3, 1 }, // respawned, and not counted down in the same pass
        { 6, 3, 1 },
    };
    EXPECT_EQ(states, expected);
}

TEST(LifeCountdown, SpentSparksDrawNothingAndRespawnInTheSamePass)
{
    RenderStage stage(16, 12, 2, 2);
    stage.paint();
    Spark living = hand_spark({ 200, 100, 50 }, 2, 2);
    place(living, 1, 4, 5);
    // Every slot of the spent sparks lies in the view.
    Spark spent = hand_spark({ 50, 50, 50 }, 2, 0, 0);
    Spark overdue = hand_spark({ 50, 50, 50 }, 2, 0, -3);
    for (int32 k = 0; k < trail_ring_size; k++) {
        place(spent, k, 8, 2);
        place(overdue, k, 8, 8);
    }
    stage.sparks = { living, spent, overdue };
    stage.pass();

    EXPECT_EQ(stage.respawned, (std::vector<int32> { 1, 2 }));
    PixelMap expected = stage.expect();
    expected.view_block(4, 5, stage.geometry, opaque(200, 100, 50));
    EXPECT_TRUE(screen_matches(stage.screen, expected));
}

// The erase is a view call even in a direct frame, and it is not held to the
// visibility test: the view clips it. The frame buffer here is apart from the
// view's screen, so each shows what reached it.
TEST(LifeCountdown, FadingErasesGoThroughTheViewInADirectFrame)
{
    constexpr int32 width = 16;
    constexpr int32 height = 12;
    RenderStage stage(width, height, 2, 2);
    emulation::FrameBuffer frame_buffer(width, height, B_RGB32);
    stage.connect(frame_buffer);
    stage.paint();
    Spark fading = hand_spark({ 40, 80, 120 }, 3, 3, 0);
    place(fading, 0, 1, 1);
    place(fading, 1, 5, 1);
    place(fading, 2, 9, 1);
    // Its second-oldest point lies past the last place a block fits.
    Spark at_edge = hand_spark({ 40, 80, 120 }, 3, 3, 0);
    place(at_edge, 1, 14, 10);
    stage.sparks = { fading, at_edge };
    stage.pass();

    const FrameGeometry& g = stage.geometry;
    PixelMap on_view = stage.expect();
    on_view.view_block(5, 1, g, black);
    on_view.view_block(14, 10, g, black);
    EXPECT_TRUE(screen_matches(stage.screen, on_view));

    PixelMap in_buffer(width, height, black);
    in_buffer.direct_block(5, 1, g, opaque(40, 80, 120));
    in_buffer.direct_block(9, 1, g, opaque(80, 160, 240));
    EXPECT_TRUE(screen_matches(frame_buffer, in_buffer));
    EXPECT_EQ(stage.sparks[0].trail_count, 2);
    EXPECT_EQ(stage.sparks[1].trail_count, 2);
}
