#include <gtest/gtest.h>

#include <cstring>

#include "displays/changed_tiles.h"

// What a display sends to the X server after each frame.

std::ostream& operator<<(std::ostream& out, const PixelArea& a)
{
    return out << a.width << "x" << a.height << "+" << a.x << "+" << a.y;
}

namespace {

void poke(emulation::FrameBuffer& pixels, int32 x, int32 y)
{
    pixels.RowAt(y)[x * 4 + 1] ^= 0x40;
}

TEST(ChangedTiles, SendsOnlyTheTilesThatChanged)
{
    // Tiles are 64 x 16: this buffer has three columns and three bands, the
    // last of each cut short.
    emulation::FrameBuffer pixels(150, 40, B_RGB32, 150 * 4 + 8);
    ChangedTiles changed;
    using Areas = std::vector<PixelArea>;
    EXPECT_EQ(changed.update(pixels), (Areas { { 0, 0, 150, 40 } }));
    EXPECT_EQ(changed.update(pixels), Areas {});

    poke(pixels, 149, 39);
    EXPECT_EQ(changed.update(pixels), (Areas { { 128, 32, 22, 8 } }));
    // Neighbours in a band go as one strip; bands apart.
    poke(pixels, 10, 0);
    poke(pixels, 70, 15);
    poke(pixels, 70, 16);
    EXPECT_EQ(changed.update(pixels), (Areas { { 0, 0, 128, 16 }, { 64, 16, 64, 16 } }));
    // A pixel put back as it was shown counts as a change, once.
    poke(pixels, 70, 16);
    EXPECT_EQ(changed.update(pixels), (Areas { { 64, 16, 64, 16 } }));
    EXPECT_EQ(changed.update(pixels), Areas {});
    // Bytes between rows are not shown.
    pixels.RowAt(3)[150 * 4 + 2] = 1;
    EXPECT_EQ(changed.update(pixels), Areas {});

    emulation::FrameBuffer bigger(151, 40, B_RGB32);
    EXPECT_EQ(changed.update(bigger), (Areas { { 0, 0, 151, 40 } }));
    emulation::FrameBuffer other_format(151, 40, B_RGB16);
    EXPECT_EQ(changed.update(other_format), (Areas { { 0, 0, 151, 40 } }));
}

} // namespace
