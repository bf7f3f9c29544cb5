#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render_stage.h"

namespace {

constexpr int32 ring = trail_ring_size;

uint8 times(int32 j, uint8 step) { return static_cast<uint8>(j * step); }

} // namespace

// Slot k sits at pixel (k, 0) of a one-row screen, one pixel per point, so the
// row shows which slots a pass drew and in which colour.
TEST(RenderPass, WalksTheTrailFromItsOldestSlot)
{
    const struct {
        int32 head;
        int32 trail_count;
        int32 life;
        Rgb step;
        int32 first;  // oldest slot drawn
        int32 erased; // slot blackened by the fade, or -1
    } cases[] = {
        // Slots 109 to 127 and 0 to 4; the newest drawn is (230, 115, 0).
        { 5, 24, 1000, { 10, 5, 0 }, 109, -1 },
        { 5, 24, 0, { 10, 5, 0 }, 109, 110 },
        // The whole ring: slot head itself comes first, black; the ramp wraps.
        { 5, 128, 1000, { 1, 2, 3 }, 5, -1 },
        { 0, 3, 1000, { 10, 5, 0 }, 125, -1 },
        // The last fading pass draws slot head - 1 black and erases slot head.
        { 5, 1, 0, { 10, 5, 0 }, 4, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "head " << c.head << ", trail_count " << c.trail_count << ", life " << c.life);
        RenderStage stage(ring, 1, 0, 0);
        stage.paint();
        Spark s = hand_spark(c.step, c.head, c.trail_count, c.life);
        for (int32 k = 0; k < ring; k++)
            place(s, k, k, 0);
        stage.sparks.push_back(s);
        stage.pass();

        PixelMap expected = stage.expect();
        for (int32 j = 0; j < c.trail_count; j++) {
            const int32 slot = (c.first + j) % ring;
            expected.fill(slot, 0, slot, 0,
                opaque(times(j, c.step.red), times(j, c.step.green), times(j, c.step.blue)));
        }
        if (c.erased >= 0)
            expected.fill(c.erased, 0, c.erased, 0, black);
        EXPECT_TRUE(screen_matches(stage.screen, expected));
        EXPECT_EQ(stage.sparks[0].trail_count, c.erased >= 0 ? c.trail_count - 1 : c.trail_count);
    }
}

// On a 12 x 10 screen (view 11 x 9) with 2 x 2 blocks a block's top-left pixel
// may lie from (0, 0) to (9, 7). The point is the trail's second, so it is
// drawn in one colour step although the first is hidden.
TEST(RenderPass, DrawsOnlyBlocksThatFitTheView)
{
    const struct {
        int32 x;
        int32 y;
        bool drawn;
    } points[] = {
        { 9, 7, true },
        { 0, 0, true },
        { 10, 7, false },
        { 9, 8, false },
        { -1, 3, false },
        { 3, -1, false },
    };
    const rgb_color color = opaque(200, 100, 50);
    for (const bool direct : { false, true }) {
        for (const auto& p : points) {
            SCOPED_TRACE(
                ::testing::Message() << (direct ? "direct" : "view") << ", point (" << p.x << ", " << p.y << ")");
            RenderStage stage(12, 10, 2, 2);
            if (direct)
                stage.connect();
            stage.paint();
            Spark s = hand_spark({ 200, 100, 50 }, 2, 2);
            place(s, 1, p.x, p.y);
            stage.sparks.push_back(s);
            stage.pass();

            PixelMap expected = stage.expect();
            // The view fills its rectangle edges included: one pixel more each way.
            if (p.drawn && direct)
                expected.direct_block(p.x, p.y, stage.geometry, color);
            else if (p.drawn)
                expected.view_block(p.x, p.y, stage.geometry, color);
            EXPECT_TRUE(screen_matches(stage.screen, expected));
        }
    }
}

TEST(RenderPass, NewerPointsAndLaterSparksCoverOlderOnes)
{
    for (const bool direct : { false, true }) {
        SCOPED_TRACE(direct ? "direct" : "view");
        RenderStage stage(8, 4, 1, 1);
        if (direct)
            stage.connect();
        stage.paint();
        Spark first = hand_spark({ 50, 0, 0 }, 3, 3);
        place(first, 1, 2, 1);
        place(first, 2, 2, 1);
        Spark second = hand_spark({ 0, 0, 90 }, 2, 2);
        place(second, 1, 3, 1);
        stage.sparks = { first, second };
        stage.pass();

        PixelMap expected = stage.expect();
        if (direct) {
            expected.direct_block(2, 1, stage.geometry, opaque(100, 0, 0));
            expected.direct_block(3, 1, stage.geometry, opaque(0, 0, 90));
        } else {
            expected.view_block(2, 1, stage.geometry, opaque(100, 0, 0));
            expected.view_block(3, 1, stage.geometry, opaque(0, 0, 90));
        }
        EXPECT_TRUE(screen_matches(stage.screen, expected));
    }
}

// A frame buffer the renderer may not use leaves it untouched, and the frame
// goes through the view.
TEST(RenderPass, DrawsThroughTheViewWithoutAUsableFrameBuffer)
{
    constexpr int32 width = 16;
    constexpr int32 height = 12;
    const struct {
        const char* name;
        color_space format;
        uint32 state;
        bool has_bits;
        bool started_before;
    } cases[] = {
        { "palette format", B_CMAP8, B_DIRECT_START, true, false },
        { "stop", B_RGB32, B_DIRECT_STOP, true, false },
        { "stop after a start", B_RGB32, B_DIRECT_STOP, true, true },
        { "no bits", B_RGB32, B_DIRECT_START, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderStage stage(width, height, 2, 2);
        std::vector<uint8> frame_buffer(width * height * 4, 0);
        direct_buffer_info info {};
        info.bits = frame_buffer.data();
        info.bytes_per_row = width * 4;
        info.bits_per_pixel = 32;
        info.pixel_format = B_RGB32;
        info.window_bounds = clipping_rect { 0, 0, width - 1, height - 1 };
        if (c.started_before)
            direct_connected(stage.direct, &info);
        info.buffer_state = static_cast<direct_buffer_state>(c.state);
        info.pixel_format = c.format;
        info.bits = c.has_bits ? frame_buffer.data() : nullptr;
        direct_connected(stage.direct, &info);

        stage.paint();
        Spark s = hand_spark({ 200, 100, 50 }, 2, 2);
        place(s, 1, 4, 5);
        stage.sparks.push_back(s);
        stage.pass();

        PixelMap expected = stage.expect();
        expected.view_block(4, 5, stage.geometry, opaque(200, 100, 50));
        EXPECT_TRUE(screen_matches(stage.screen, expected));
        EXPECT_EQ(std::count(frame_buffer.begin(), frame_buffer.end(), 0), width * height * 4);
    }
}

// The retrace wait comes before anything is drawn or locked; a direct frame
// holds the lock through the countdown's host calls and gives it back; a
// frame through the view never takes it.
TEST(RenderPass, LocksADirectFrameAfterTheRetraceWait)
{
    RenderStage stage(16, 12, 2, 2);
    stage.connect();
    stage.paint();
    Spark drawn = hand_spark({ 200, 100, 50 }, 2, 2);
    place(drawn, 1, 4, 5);
    Spark spent = hand_spark({ 10, 10, 10 }, 2, 0, 0);
    stage.sparks = { drawn, spent };

    int waits = 0;
    bool locked_at_wait = true;
    bool drawn_at_wait = true;
    stage.display.SetRetraceSource([&] {
        waits++;
        locked_at_wait = stage.direct.direct_lock.IsLocked();
        drawn_at_wait = stage.screen.PixelAt(4, 5) != backdrop;
    });
    std::vector<bool> locked_at_respawn;
    stage.on_respawn = [&](int32) { locked_at_respawn.push_back(stage.direct.direct_lock.IsLocked()); };

    stage.pass();
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(locked_at_wait);
    EXPECT_FALSE(drawn_at_wait);
    PixelMap expected = stage.expect();
    expected.direct_block(4, 5, stage.geometry, opaque(200, 100, 50));
    EXPECT_TRUE(screen_matches(stage.screen, expected)) << "not a direct frame";
    EXPECT_EQ(stage.direct.direct_lock.CountLocks(), 0);

    direct_disable(stage.direct);
    stage.pass();
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(locked_at_respawn, (std::vector<bool> { true, false }));
    EXPECT_EQ(stage.direct.direct_lock.CountLocks(), 0);
}
