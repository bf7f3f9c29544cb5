#include <gtest/gtest.h>

#include "render_stage.h"

namespace {

// 1 x 1 direct blocks, so view blocks are 2 x 2 and a spark's three points
// lie apart on the row it is placed on.
constexpr int32 width = 16;
constexpr int32 height = 6;

Spark row_spark(int32 row, int32 life)
{
    Spark s = hand_spark({ 40, 80, 120 }, 3, 3, life);
    place(s, 0, 1, row);
    place(s, 1, 5, row);
    place(s, 2, 9, row);
    return s;
}

} // namespace

// Over a backdrop of 60: the oldest point and the fade's erase are copied
// black, the other points are averaged with what lies below them. Nothing
// goes into the frame buffer although the host offered one.
TEST(Blending, OldestPointsAndErasesAreCopiedTheRestBlended)
{
    RenderStage stage(width, height, 1, 1);
    emulation::FrameBuffer frame_buffer(width, height, B_RGB32);
    stage.connect(frame_buffer);
    stage.settings.blending = true;
    stage.paint();
    stage.view.SetDrawingMode(B_OP_OVER);
    stage.sparks = { row_spark(1, 1000), row_spark(3, 0) };
    stage.pass();

    const FrameGeometry& g = stage.geometry;
    PixelMap expected = stage.expect();
    expected.view_block(1, 1, g, black);
    expected.view_block(5, 1, g, opaque(50, 70, 90));
    expected.view_block(9, 1, g, opaque(70, 110, 150));
    // The fading spark erases its second-oldest point, drawn blended first.
    expected.view_block(1, 3, g, black);
    expected.view_block(5, 3, g, black);
    expected.view_block(9, 3, g, opaque(70, 110, 150));
    EXPECT_TRUE(screen_matches(stage.screen, expected));
    EXPECT_TRUE(all_zero(frame_buffer));
    EXPECT_EQ(stage.view.DrawingMode(), B_OP_COPY);
}

// Without blending the pass never touches the drawing mode: a view left in
// blend mode averages every point, the black ones and the erase included.
TEST(Blending, WithoutBlendingTheViewsModeIsLeftAlone)
{
    RenderStage stage(width, height, 1, 1);
    stage.paint();
    stage.view.SetDrawingMode(B_OP_BLEND);
    stage.sparks = { row_spark(1, 0) };
    stage.pass();

    const FrameGeometry& g = stage.geometry;
    PixelMap expected = stage.expect();
    expected.view_block(1, 1, g, opaque(30, 30, 30));
    expected.view_block(5, 1, g, opaque(25, 35, 45));
    expected.view_block(9, 1, g, opaque(70, 110, 150));
    EXPECT_TRUE(screen_matches(stage.screen, expected));
    EXPECT_EQ(stage.view.DrawingMode(), B_OP_BLEND);
}
