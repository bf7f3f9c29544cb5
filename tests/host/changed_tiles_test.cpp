#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displays/changed_tiles.h"
#include "emulation/painter.h"

namespace {

constexpr int32 tw = ChangedTiles::tile_width;
constexpr int32 th = ChangedTiles::tile_height;
// Three columns of tiles and a cut one; two rows and a cut one.
constexpr int32 width = 3 * tw + 8;
constexpr int32 height = 2 * th + 8;

std::string text(const std::vector<clipping_rect>& rects)
{
    std::string out;
    for (const clipping_rect& r : rects)
        out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom) + ")";
    return out;
}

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

    emulation::FrameBuffer smaller(width - 1, height, B_RGB32);
    EXPECT_EQ(text(tiles.collect(smaller)), rect(0, 0, width - 2, height - 1));
    emulation::FrameBuffer other_format(width - 1, height, B_RGB16);
    EXPECT_EQ(text(tiles.collect(other_format)), rect(0, 0, width - 2, height - 1));
}
