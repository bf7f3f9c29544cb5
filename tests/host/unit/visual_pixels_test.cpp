#include <gtest/gtest.h>

#include <array>

#include "x11/x_image_display.h"

// How the host's own X path turns a 32-bit XRGB pixel into a visual's.
namespace {

struct MaskCase {
    const char* name;
    uint32_t red_mask, green_mask, blue_mask;
    uint32_t xrgb;
    uint32_t pixel;
};

TEST(VisualPixels, ChannelsFollowTheMasks)
{
    const MaskCase cases[] = {
        { "depth 30, white", 0x3ff00000, 0xffc00, 0x3ff, 0xffffff, 0x3fffffff },
        // 8 bits widened to 10, the top two repeated below.
        { "depth 30, a colour", 0x3ff00000, 0xffc00, 0x3ff, 0x804020, 0x202u << 20 | 0x101u << 10 | 0x080 },
        { "depth 30, black", 0x3ff00000, 0xffc00, 0x3ff, 0x000000, 0 },
        { "blue first", 0xff, 0xff00, 0xff0000, 0x112233, 0x332211 },
        { "565, white", 0xf800, 0x7e0, 0x1f, 0xffffff, 0xffff },
        { "565, a colour", 0xf800, 0x7e0, 0x1f, 0x808080, 0x10u << 11 | 0x20u << 5 | 0x10 },
        { "555", 0x7c00, 0x3e0, 0x1f, 0xff0000, 0x7c00 },
    };
    for (const MaskCase& c : cases) {
        const VisualPixels v = VisualPixels::true_colour(c.red_mask, c.green_mask, c.blue_mask);
        EXPECT_EQ(v.pixel(c.xrgb), c.pixel) << c.name;
    }
}

// A colormap's visual: each colour to the cell of its nearest in the cube.
TEST(VisualPixels, ColoursGoToTheNearestCellOfTheCube)
{
    std::array<uint32_t, 216> cells {};
    for (size_t i = 0; i < cells.size(); i++)
        cells[i] = uint32_t(1000 + i);
    const VisualPixels v = VisualPixels::colour_cube(cells);
    EXPECT_EQ(v.pixel(0x000000), 1000u);
    EXPECT_EQ(v.pixel(0xffffff), 1000u + 215);
    // 0x80 lies nearest level 3 of 0..5 (153), 0x19 nearest 0 (0), 0x1a nearest 1 (51).
    EXPECT_EQ(v.pixel(0x801a19), 1000u + (3 * 6 + 1) * 6 + 0);
    for (int i = 0; i < 216; i++) {
        uint8_t r, g, b;
        VisualPixels::cube_colour(i, &r, &g, &b);
        EXPECT_EQ(VisualPixels::cube_index(r, g, b), i) << "cell " << i;
    }
}

} // namespace
