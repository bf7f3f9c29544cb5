#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "render_stage.h"

namespace {

constexpr int32 width = 32;
constexpr int32 height = 24;
constexpr Rgb step_color { 60, 60, 60 };

// On the field and steady: with one field unit to a pixel its points fall on
// (8, 6), (11, 7), (14, 8), (17, 9) in the next four frames.
Spark moving_spark(int32 trail_count)
{
    Spark s = hand_spark(step_color, 0, trail_count);
    s.pos = Vect2D(5, 5);
    s.vel = Vect2D(3, 1);
    return s;
}

void step(RenderStage& stage, Spark& s) { update_spark(s, stage.geometry, address_map(stage.direct)); }

uint8 shade(int32 j) { return static_cast<uint8>(j * step_color.red); }

} // namespace

// The addresses point into the old frame buffer, which is still there to
// catch a write.
TEST(StaleAddresses, RecordedUnderAnEarlierDescription)
{
    RenderStage stage(width, height, 2, 2);
    emulation::FrameBuffer old_buffer(width, height, B_RGB32);
    stage.connect(old_buffer);
    Spark s = moving_spark(3);
    for (int frame = 0; frame < 3; frame++)
        step(stage, s);
    stage.connect();
    stage.sparks = { s };
    stage.pass();

    PixelMap expected = stage.expect(black);
    expected.direct_block(8, 6, stage.geometry, opaque(shade(1), shade(1), shade(1)));
    expected.direct_block(11, 7, stage.geometry, opaque(shade(2), shade(2), shade(2)));
    EXPECT_TRUE(screen_matches(stage.screen, expected));
    EXPECT_TRUE(all_zero(old_buffer));
}

// A point recorded while direct drawing was off keeps whatever address its
// slot held (here: one into a decoy buffer), although the newer points of the
// same trail hold good addresses under the description in force.
TEST(StaleAddresses, RecordedWhileDirectDrawingWasOff)
{
    RenderStage stage(width, height, 2, 2);
    emulation::FrameBuffer decoy(width, height, B_RGB32);
    Spark s = moving_spark(4);
    std::fill(std::begin(s.trail_addr), std::end(s.trail_addr), decoy.Bits() + decoy.BytesPerRow());
    step(stage, s);
    stage.connect();
    for (int frame = 0; frame < 3; frame++)
        step(stage, s);
    stage.sparks = { s };
    stage.pass();

    PixelMap expected = stage.expect(black);
    expected.direct_block(8, 6, stage.geometry, opaque(shade(1), shade(1), shade(1)));
    expected.direct_block(11, 7, stage.geometry, opaque(shade(2), shade(2), shade(2)));
    expected.direct_block(14, 8, stage.geometry, opaque(shade(3), shade(3), shade(3)));
    EXPECT_TRUE(screen_matches(stage.screen, expected));
    EXPECT_TRUE(all_zero(decoy));
}

// View coordinates are frame-buffer coordinates; a block is written only when
// all of it lies inside the window. Stage 16 x 12 with 2 x 2 blocks, so every
// point below fits the view.
TEST(StaleAddresses, BlocksCrossingTheWindowBoundsAreNotWritten)
{
    constexpr int32 w = 16;
    constexpr int32 h = 12;
    const struct {
        clipping_rect bounds;
        int32 x;
        int32 y;
        bool written;
    } cases[] = {
        { { 0, 0, 7, 5 }, 6, 4, true },
        { { 0, 0, 7, 5 }, 7, 4, false },
        { { 0, 0, 7, 5 }, 6, 5, false },
        { { 4, 3, 15, 11 }, 4, 3, true },
        { { 4, 3, 15, 11 }, 13, 9, true },
        { { 4, 3, 15, 11 }, 3, 3, false },
        { { 4, 3, 15, 11 }, 4, 2, false },
        { { 2, 2, 9, 8 }, 8, 7, true },
        { { 2, 2, 9, 8 }, 9, 7, false },
        { { 2, 2, 9, 8 }, 8, 8, false },
        { { 2, 2, 9, 8 }, 1, 4, false },
        { { 2, 2, 9, 8 }, 4, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << "window (" << c.bounds.left << ", " << c.bounds.top << ", " << c.bounds.right << ", " << c.bounds.bottom
            << "), point (" << c.x << ", " << c.y << ")");
        RenderStage stage(w, h, 2, 2);
        emulation::FrameBuffer frame_buffer(w, h, B_RGB32);
        direct_buffer_info info = describe(frame_buffer);
        info.window_bounds = c.bounds;
        direct_connected(stage.direct, &info);
        Spark s = hand_spark({ 200, 100, 50 }, 2, 2);
        place(s, 1, c.x, c.y);
        stage.sparks = { s };
        stage.pass();

        PixelMap expected(w, h, black);
        if (c.written)
            expected.direct_block(c.x, c.y, stage.geometry, opaque(200, 100, 50));
        EXPECT_TRUE(screen_matches(frame_buffer, expected));
    }
}
