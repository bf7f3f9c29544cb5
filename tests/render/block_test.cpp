#include <gtest/gtest.h>

#include <vector>

#include "block.h"
#include "pixel_format.h"
#include "render_stage.h"

namespace {

struct Tables {
    ColorTables t;
    Tables() { build_color_tables(t); }
};

std::vector<int> encoded(const ColorTables& t, color_space format, Rgb color)
{
    uint8 out[4];
    const int32 size = encode_pixel(t, format, color, out);
    return std::vector<int>(out, out + size);
}

std::vector<int> reference(color_space format, Rgb color)
{
    uint8 out[4];
    const int32 size = emulation::encode_pixel(format, opaque(color.red, color.green, color.blue), out);
    return std::vector<int>(out, out + size);
}

} // namespace

TEST(EncodePixel, SampleColours)
{
    const Tables tables;
    const struct {
        color_space format;
        Rgb color;
        std::vector<int> bytes;
    } samples[] = {
        { B_RGB32, { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { B_RGBA32, { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { B_RGB24, { 0, 0, 0 }, { 0, 0, 0 } },
        { B_RGB16, { 0, 0, 0 }, { 0, 0 } },
        { B_RGB15, { 0, 0, 0 }, { 0, 0 } },
        { B_RGBA15, { 0, 0, 0 }, { 0, 0 } },
        { B_RGB32, { 255, 255, 255 }, { 0xff, 0xff, 0xff, 0 } },
        { B_RGBA32, { 255, 255, 255 }, { 0xff, 0xff, 0xff, 0 } },
        { B_RGB24, { 255, 255, 255 }, { 0xff, 0xff, 0xff } },
        { B_RGB16, { 255, 255, 255 }, { 0xff, 0xff } },
        { B_RGB15, { 255, 255, 255 }, { 0xff, 0x7f } },
        { B_RGBA15, { 255, 255, 255 }, { 0xff, 0x7f } },
        { B_RGB32, { 200, 100, 50 }, { 0x32, 0x64, 0xc8, 0 } },
        { B_RGBA32, { 200, 100, 50 }, { 0x32, 0x64, 0xc8, 0 } },
        { B_RGB24, { 200, 100, 50 }, { 0x32, 0x64, 0xc8 } },
        { B_RGB16, { 200, 100, 50 }, { 0x06, 0xc3 } },
        { B_RGB15, { 200, 100, 50 }, { 0x86, 0x61 } },
        { B_RGBA15, { 200, 100, 50 }, { 0x86, 0x61 } },
    };
    for (const auto& s : samples) {
        EXPECT_EQ(encoded(tables.t, s.format, s.color), s.bytes)
            << format_name(s.format) << " " << ::testing::PrintToString(s.color);
    }
}

TEST(EncodePixel, UnsupportedFormatWritesNothing)
{
    const Tables tables;
    for (const color_space format : { B_CMAP8, B_GRAY8, B_RGB32_BIG, B_NO_COLOR_SPACE })
        EXPECT_TRUE(encoded(tables.t, format, { 200, 100, 50 }).empty()) << format_name(format);
}

// Direct frames and frames through the view must look the same: the module's
// packing agrees with the screen's own for every level of every channel.
TEST(EncodePixel, AgreesWithTheScreensOwnDrawing)
{
    const Tables tables;
    for (const color_space format : direct_formats) {
        for (int level = 0; level < 256; level++) {
            const uint8 l = static_cast<uint8>(level);
            const Rgb colors[] = { { l, 0, 0 }, { 0, l, 0 }, { 0, 0, l },
                { l, static_cast<uint8>(255 - l), static_cast<uint8>(l * 37) } };
            for (const Rgb c : colors) {
                ASSERT_EQ(encoded(tables.t, format, c), reference(format, c))
                    << format_name(format) << " " << ::testing::PrintToString(c);
            }
        }
    }
}

namespace {

constexpr int32 grid_width = 8;
constexpr int32 grid_height = 5;
// Rows longer than their pixels, so that a write which ignores the stride shows.
constexpr int32 row_padding = 3;
constexpr uint8 untouched = 0xaa;

struct Grid {
    int32 pixel_size;
    int32 bytes_per_row;
    std::vector<uint8> bytes;

    explicit Grid(color_space format)
        : pixel_size(bytes_per_pixel(format)), bytes_per_row(grid_width * pixel_size + row_padding),
          bytes(static_cast<size_t>(bytes_per_row * grid_height), untouched)
    {
    }
    uint8* at(int32 x, int32 y) { return bytes.data() + y * bytes_per_row + x * pixel_size; }
};

struct Block {
    int32 x;
    int32 y;
    Rgb color;
};

// Every byte of the grid: inside a block the colour's pixel, anywhere else
// (padding included) the byte the grid was filled with.
::testing::AssertionResult grid_holds(const Grid& g, color_space format, int32 block_w, int32 block_h,
    const std::vector<Block>& blocks)
{
    for (int32 y = 0; y < grid_height; y++) {
        for (int32 offset = 0; offset < g.bytes_per_row; offset++) {
            const int32 x = offset / g.pixel_size;
            int wanted = untouched;
            for (const Block& b : blocks) {
                if (x < grid_width && x >= b.x && x < b.x + block_w && y >= b.y && y < b.y + block_h)
                    wanted = reference(format, b.color)[static_cast<size_t>(offset % g.pixel_size)];
            }
            const int actual = g.bytes[static_cast<size_t>(y) * size_t(g.bytes_per_row) + size_t(offset)];
            if (actual != wanted)
                return ::testing::AssertionFailure()
                    << "row " << y << ", byte " << offset << " is " << actual << ", expected " << wanted;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(FillBlock, WritesTheBlockWithTheStrideAndNothingElse)
{
    const Tables tables;
    constexpr int32 block_w = 3;
    constexpr int32 block_h = 2;
    // The second block reaches the grid's last column and row.
    const std::vector<Block> blocks = { { 2, 1, { 200, 100, 50 } }, { 5, 3, { 10, 250, 128 } } };
    for (const color_space format : direct_formats) {
        Grid grid(format);
        const BlockWriter writer { &tables.t, format, grid.pixel_size, grid.bytes_per_row, block_w, block_h };
        for (const Block& b : blocks)
            fill_block(writer, grid.at(b.x, b.y), b.color);
        // The reference pixel has a 0 fourth byte in the 4-byte formats, over
        // the grid's filler.
        EXPECT_TRUE(grid_holds(grid, format, block_w, block_h, blocks)) << format_name(format);
    }
}

TEST(FillBlock, EmptyBlockWritesNothing)
{
    const Tables tables;
    const struct {
        int32 block_w;
        int32 block_h;
    } sizes[] = { { 0, 2 }, { 3, 0 }, { 0, 0 } };
    for (const auto& size : sizes) {
        Grid grid(B_RGB32);
        const BlockWriter writer { &tables.t, B_RGB32, grid.pixel_size, grid.bytes_per_row, size.block_w,
            size.block_h };
        fill_block(writer, grid.at(1, 1), { 200, 100, 50 });
        EXPECT_TRUE(grid_holds(grid, B_RGB32, 0, 0, {})) << size.block_w << " x " << size.block_h;
    }
}

// Every block width from one pixel to past the widest common one, in every
// format: the block's bytes and not one byte beyond, whatever the width's
// store pattern. The rows end where the grid ends, so a store past a row
// would write into the padding or out of the buffer.
TEST(FillBlock, EveryWidthWritesItsBytesOnly)
{
    const Tables tables;
    constexpr int32 block_h = 3;
    constexpr int32 padding = 5;
    const Rgb color { 200, 100, 50 };
    for (const color_space format : direct_formats) {
        const int32 size = bytes_per_pixel(format);
        const std::vector<int> pixel = reference(format, color);
        for (int32 block_w = 1; block_w <= 40; block_w++) {
            const int32 width = block_w + 2;
            const int32 stride = width * size + padding;
            std::vector<uint8> grid(static_cast<size_t>(stride * (block_h + 1)), untouched);
            const BlockWriter writer { &tables.t, format, size, stride, block_w, block_h };
            fill_block(writer, grid.data() + 2 * size, color); // to the end of row 0's pixels
            for (int32 y = 0; y <= block_h; y++) {
                for (int32 offset = 0; offset < stride; offset++) {
                    const int32 x = offset / size;
                    const bool inside = y < block_h && offset < width * size && x >= 2;
                    const int wanted = inside ? pixel[static_cast<size_t>(offset % size)] : untouched;
                    ASSERT_EQ(grid[static_cast<size_t>(y * stride + offset)], wanted)
                        << format_name(format) << ", block_w " << block_w << ", row " << y << ", byte " << offset;
                }
            }
        }
    }
}

#ifndef NDEBUG
// Debug builds stop at a block that would reach outside the window's bytes:
// past the right edge, below the last row, or before the first byte.
TEST(FillBlockDeathTest, BlockOutsideTheWindow)
{
    const Tables tables;
    Grid grid(B_RGB32);
    const BlockWriter writer { &tables.t, B_RGB32, grid.pixel_size, grid.bytes_per_row, 3, 2, grid.bytes.data(),
        grid_width * grid.pixel_size, grid_height };
    fill_block(writer, grid.at(grid_width - 3, grid_height - 2), { 1, 2, 3 }); // the last corner: inside
    for (const auto& [x, y] : { std::pair { grid_width - 2, 0 }, std::pair { 0, grid_height - 1 } })
        EXPECT_DEATH(fill_block(writer, grid.at(x, y), { 1, 2, 3 }), "outside the frame buffer") << x << ", " << y;
    const BlockWriter inner = [&] {
        BlockWriter w = writer;
        w.window_bits = grid.at(1, 1);
        return w;
    }();
    EXPECT_DEATH(fill_block(inner, grid.at(0, 1), { 1, 2, 3 }), "outside the frame buffer");
}
#endif
