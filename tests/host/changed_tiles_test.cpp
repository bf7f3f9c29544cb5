/*
 * Draws single pixels into emulated frame buffers and checks which rectangles
 * ChangedTiles::collect() reports, compared as text. A collect() measures the frame against what
 * the previous one saw, so the order of calls matters: the first call on a new object reports the
 * whole frame and serves as the baseline for later ones. The same full report is expected after
 * forget() and after a change of size, format or bytes per row. compared() tells such a fresh
 * start from a real comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displays/changed_tiles.h"
#include "emulation/painter.h"

#include "../rect_text.h"

namespace {

constexpr int32 tw = ChangedTiles::tile_width;
constexpr int32 th = ChangedTiles::tile_height;
// Three columns of tiles and a cut one; two rows and a cut one.
constexpr int32 width = 3 * tw + 8;
// The extra 8 pixels leave a partial tile at the right and bottom edges, so expected rectangles
// there end at width - 1 and height - 1, not at a tile boundary.
constexpr int32 height = 2 * th + 8;

// Expected text for one rectangle, edges inclusive. Several are joined with +, so the order in
// which collect() returns them is checked too.
std::string rect(int32 left, int32 top, int32 right, int32 bottom)
{
    return text({ clipping_rect { left, top, right, bottom } });
}

void dot(emulation::FrameBuffer& frame, int32 x, int32 y, uint8 level = 200)
{
    const rgb_color c { level, level, level, 255 };
    emulation::Painter(frame).FillRect(clipping_rect { x, y, x, y }, B_SOLID_HIGH, c, c, B_OP_COPY);
}

} // namespace

TEST(ChangedTiles, ReportsWholeTilesOfWhatChangedSinceTheLastCollect)
{
    emulation::FrameBuffer frame(width, height, B_RGB16, width * 2 + 6);
    ChangedTiles tiles;
    EXPECT_EQ(text(tiles.collect(frame)), rect(0, 0, width - 1, height - 1)) << "the first frame is all new";
    EXPECT_EQ(text(tiles.collect(frame)), "");

    dot(frame, tw + 3, th + 2);
    EXPECT_EQ(text(tiles.collect(frame)), rect(tw, th, 2 * tw - 1, 2 * th - 1));
    EXPECT_EQ(text(tiles.collect(frame)), "") << "the copy was not brought up to date";

    // Neighbours in a row of tiles merge; rows of tiles stay apart; the
    // last tiles are cut to the frame.
    dot(frame, 0, 0);
    // This is the last pixel of the second tile in the top row; with the dot at (0, 0) it makes
    // two adjacent tiles, expected as one rectangle from 0 to 2 * tw - 1.
    dot(frame, 2 * tw - 1, th - 1);
    dot(frame, width - 1, height - 1);
    dot(frame, 2 * tw, 0, 0); // the same black it was: no change
    EXPECT_EQ(text(tiles.collect(frame)),
        rect(0, 0, 2 * tw - 1, th - 1) + rect(3 * tw, 2 * th, width - 1, height - 1));
}

TEST(ChangedTiles, StartsAfreshWhenForgottenOrReshaped)
{
    emulation::FrameBuffer frame(width, height, B_RGB32);
    ChangedTiles tiles;
    tiles.collect(frame);
    tiles.forget();
    EXPECT_EQ(text(tiles.collect(frame)), rect(0, 0, width - 1, height - 1));

    // One pixel narrower and no forget() in between: the new shape alone must bring the full
    // report.
    emulation::FrameBuffer smaller(width - 1, height, B_RGB32);
    EXPECT_EQ(text(tiles.collect(smaller)), rect(0, 0, width - 2, height - 1));
    emulation::FrameBuffer other_format(width - 1, height, B_RGB16);
    EXPECT_EQ(text(tiles.collect(other_format)), rect(0, 0, width - 2, height - 1));
}

// Each case starts from a presented frame with a few dots, changes it, and
// names the tiles that must come back.
TEST(ChangedTiles, FindsEveryChangeOfAPresentedFrame)
{
    struct Case {
        const char* what;
        void (*change)(emulation::FrameBuffer&);
        std::string expected;
    };
    const Case cases[] = {
        { "unchanged", [](emulation::FrameBuffer&) {}, "" },
        { "one pixel in the top left corner", [](emulation::FrameBuffer& f) { dot(f, 0, 0, 1); },
            rect(0, 0, tw - 1, th - 1) },
        { "one pixel in the bottom right corner of the last, cut tile",
            [](emulation::FrameBuffer& f) { dot(f, width - 1, height - 1, 1); },
            rect(3 * tw, 2 * th, width - 1, height - 1) },
        { "a dot moved within its row of one tile, the same pixels in another order",
            [](emulation::FrameBuffer& f) {
                // Blackens the presented dot and draws an equal one beside it. The row keeps the
                // same set of pixel values, so a check that ignored their order would miss the
                // move.
                dot(f, tw + 5, th + 1, 0);
                dot(f, tw + 6, th + 1);
            },
            rect(tw, th, 2 * tw - 1, 2 * th - 1) },
        { "a dot put back as it was presented", [](emulation::FrameBuffer& f) { dot(f, 2 * tw + 1, 3, 200); }, "" },
    };
    for (const Case& c : cases) {
        emulation::FrameBuffer frame(width, height, B_RGB32, width * 4 + 12);
        dot(frame, tw + 5, th + 1);
        dot(frame, 2 * tw + 1, 3);
        ChangedTiles tiles;
        tiles.collect(frame);
        c.change(frame);
        EXPECT_EQ(text(tiles.collect(frame)), c.expected) << c.what;
        // Holds for the unchanged cases too: an empty result must come from comparing.
        EXPECT_TRUE(tiles.compared()) << c.what;
    }
}

TEST(ChangedTiles, IgnoresTheBytesPastTheRowsPixels)
{
    emulation::FrameBuffer frame(width, height, B_RGB16, width * 2 + 6);
    ChangedTiles tiles;
    tiles.collect(frame);
    // B_RGB16 takes two bytes a pixel, so pixels end at byte width * 2 - 1 and this write lands in
    // the row's 6 bytes of padding.
    frame.RowAt(th)[width * 2 + 1] = 0x5a;
    EXPECT_EQ(text(tiles.collect(frame)), "");
}

TEST(ChangedTiles, AChangeOfLayoutStartsAfreshAndThenCompares)
{
    emulation::FrameBuffer frame(width, height, B_RGB32);
    emulation::FrameBuffer wider_rows(width, height, B_RGB32, width * 4 + 64);
    ChangedTiles tiles;
    tiles.collect(frame);
    EXPECT_EQ(text(tiles.collect(wider_rows)), rect(0, 0, width - 1, height - 1)) << "bytes per row changed";
    EXPECT_FALSE(tiles.compared());
    dot(wider_rows, 3 * tw, 0);
    EXPECT_EQ(text(tiles.collect(wider_rows)), rect(3 * tw, 0, width - 1, th - 1));
    EXPECT_TRUE(tiles.compared());
}
