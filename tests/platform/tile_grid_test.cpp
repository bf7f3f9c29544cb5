#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emulation/painter.h"
#include "emulation/tile_grid.h"

#include "../rect_text.h"

// Tiles of 4 x 2 over 10 x 5: three columns (the last 2 wide) and three rows
// (the last 1 high).
TEST(TileGrid, GivesMarkedTilesAsFewRectangles)
{
    emulation::TileGrid grid(10, 5, 4, 2);
    EXPECT_EQ(text(grid.Take()), "");
    grid.MarkAll();
    EXPECT_EQ(text(grid.Take()), "(0,0,9,4)");
    EXPECT_EQ(text(grid.Take()), "") << "taking unmarks";

    grid.Mark(clipping_rect { 3, 1, 4, 1 }); // two tiles of the top row
    grid.Mark(clipping_rect { 0, 2, 7, 3 }); // the same run below
    grid.Mark(clipping_rect { 9, 4, 9, 4 }); // the cut corner
    EXPECT_EQ(text(grid.Take()), "(0,0,7,3)(8,4,9,4)");

    grid.Mark(clipping_rect { 0, 0, 0, 0 });
    grid.Mark(clipping_rect { 0, 2, 5, 2 }); // a longer run: not the same
    grid.Mark(clipping_rect { 0, 4, 0, 4 });
    EXPECT_EQ(text(grid.Take()), "(0,0,3,1)(0,2,7,3)(0,4,3,4)");

    grid.Mark(clipping_rect { 1, 1, 9, 2 }); // three tiles wide, two rows
    EXPECT_EQ(text(grid.Take()), "(0,0,9,3)");
}

// Eight tiles of 2 x 2 in a row, the first, third, sixth and eighth marked:
// gaps of one, two and one unmarked tile.
TEST(TileGrid, BridgesShortGapsInARunWhenAsked)
{
    const struct {
        int32 bridged;
        const char* taken;
    } cases[] = {
        { 0, "(0,0,1,1)(4,0,5,1)(10,0,11,1)(14,0,15,1)" },
        { 1, "(0,0,5,1)(10,0,15,1)" },
        { 2, "(0,0,15,1)" },
    };
    for (const auto& c : cases) {
        emulation::TileGrid grid(16, 2, 2, 2);
        for (const int32 x : { 0, 4, 10, 14 })
            grid.Mark(clipping_rect { x, 0, x, 0 });
        EXPECT_EQ(text(grid.Take(c.bridged)), c.taken) << "bridging " << c.bridged;
        EXPECT_EQ(text(grid.Take(c.bridged)), "") << "bridged tiles are unmarked too";
    }
    emulation::TileGrid grid(16, 2, 2, 2);
    grid.Mark(clipping_rect { 0, 0, 0, 0 });
    EXPECT_EQ(text(grid.Take(2)), "(0,0,1,1)") << "unmarked tiles after a run are not taken";
}

TEST(TileGrid, APainterMarksWhatItDrawsWithinItsClip)
{
    emulation::FrameBuffer frame(10, 5, B_RGB32);
    emulation::TileGrid grid(10, 5, 4, 2);
    emulation::Painter painter(frame, &grid);
    painter.AddClipRect(clipping_rect { 0, 0, 5, 9 });
    const rgb_color c { 9, 9, 9, 255 };
    painter.FillRect(clipping_rect { 5, 3, 12, 3 }, B_SOLID_HIGH, c, c, B_OP_COPY);
    painter.FillRect(clipping_rect { 7, 0, 9, 0 }, B_SOLID_HIGH, c, c, B_OP_COPY); // clipped away
    EXPECT_EQ(text(grid.Take()), "(4,2,7,3)");
}

// A fill of the whole frame is told as one colour to a host that takes it,
// and what was drawn before it is not asked for; a host that does not take
// it gets the whole frame. Blended, or short of the frame by a pixel, a fill
// marks tiles as any other.
TEST(TileGrid, AWholeFrameFillIsToldAsItsColour)
{
    emulation::FrameBuffer frame(10, 5, B_RGB32);
    emulation::TileGrid grid(10, 5, 4, 2);
    emulation::Painter painter(frame, &grid);
    const rgb_color black { 0, 0, 0, 255 };
    const rgb_color red { 255, 0, 0, 255 };
    painter.FillRect(clipping_rect { 0, 0, 0, 0 }, B_SOLID_HIGH, red, red, B_OP_COPY);
    painter.FillRect(clipping_rect { -3, -3, 20, 20 }, B_SOLID_LOW, red, black, B_OP_COPY);
    painter.FillRect(clipping_rect { 9, 4, 9, 4 }, B_SOLID_HIGH, red, red, B_OP_COPY);
    const std::optional<rgb_color> fill = grid.TakeFill();
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fill->red, 0);
    EXPECT_EQ(text(grid.Take()), "(8,4,9,4)");
    EXPECT_FALSE(grid.TakeFill().has_value()) << "taken once";

    painter.FillRect(clipping_rect { 0, 0, 9, 4 }, B_SOLID_HIGH, red, red, B_OP_COPY);
    EXPECT_EQ(text(grid.Take()), "(0,0,9,4)") << "not taken: the whole frame";
    EXPECT_FALSE(grid.TakeFill().has_value());

    for (const auto& [area, mode] : { std::pair { clipping_rect { 0, 0, 9, 4 }, B_OP_BLEND },
             std::pair { clipping_rect { 0, 0, 9, 3 }, B_OP_COPY } }) {
        painter.FillRect(area, B_SOLID_HIGH, red, red, mode);
        EXPECT_FALSE(grid.TakeFill().has_value());
        EXPECT_FALSE(grid.Take().empty());
    }
}

// Over a blank frame a fill of zero bytes is left out, and still told; once
// anything is drawn, or in another colour, it is written. A byte the frame
// does not hold as blank shows which fills were written.
TEST(TileGrid, AZeroFillOverABlankFrameWritesNothing)
{
    std::vector<uint8> memory(10 * 5 * 4, 0);
    emulation::FrameBuffer frame = emulation::FrameBuffer::Wrap(10, 5, B_RGB32, 40, memory.data());
    const rgb_color black { 0, 0, 0, 255 };
    const rgb_color red { 255, 0, 0, 255 };
    const clipping_rect whole { 0, 0, 9, 4 };
    const struct {
        const char* what;
        bool blank;
        rgb_color fill;
        bool written;
    } cases[] = {
        { "black over blank", true, black, false },
        { "black over a frame not known blank", false, black, true },
        { "red over blank", true, red, true },
    };
    for (const auto& c : cases) {
        emulation::TileGrid grid(10, 5, 4, 2);
        emulation::Painter painter(frame, &grid);
        memory[0] = 7;
        if (c.blank)
            grid.SetBlank();
        painter.FillRect(whole, B_SOLID_HIGH, c.fill, c.fill, B_OP_COPY);
        EXPECT_EQ(memory[0] != 7, c.written) << c.what;
        EXPECT_TRUE(grid.TakeFill().has_value()) << c.what;
    }
    emulation::TileGrid grid(10, 5, 4, 2);
    emulation::Painter painter(frame, &grid);
    grid.SetBlank();
    painter.FillRect(clipping_rect { 9, 4, 9, 4 }, B_SOLID_HIGH, red, red, B_OP_COPY);
    memory[0] = 7;
    painter.FillRect(whole, B_SOLID_HIGH, black, black, B_OP_COPY);
    EXPECT_EQ(memory[0], 0) << "drawn on since blank";
    EXPECT_EQ(memory[size_t(4 * 9 + 40 * 4)], 0) << "the block cleared";
    memory[0] = 7;
    painter.FillRect(whole, B_SOLID_HIGH, black, black, B_OP_COPY);
    EXPECT_EQ(memory[0], 7) << "a black fill leaves the frame blank";
}
