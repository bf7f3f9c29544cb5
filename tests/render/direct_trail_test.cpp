#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "direct_trail.h"
#include "kernel_targets.h"
#include "render_stage.h"

namespace {

constexpr uint8 untouched = 0xa5;

// A frame buffer whose window is all of it but a padding at each row's end,
// so that a store past a block's row shows.
struct Frame {
    static constexpr int32 width = 64;
    static constexpr int32 height = 24;
    static constexpr int32 padding = 5;
    int32 stride;
    std::vector<uint8> bytes;

    explicit Frame(int32 pixel_size) : stride(width * pixel_size + padding), bytes(size_t(stride) * height, untouched)
    {
    }
};

} // namespace

// Each instruction set's walk draws the trail as the plain block writer does,
// block by block from the oldest point: the same bytes in the frame buffer,
// for every block width from where the wide rows start to past the widest
// common one, the blocks reaching the window's far edges.
using DirectTrailKernel = KernelTarget;

TEST_P(DirectTrailKernel, DrawsWhatThePlainWriterDraws)
{
    ColorTables tables;
    build_color_tables(tables);
    for (const color_space format : direct_formats) {
        const int32 size = bytes_per_pixel(format);
        for (int32 block_w = 1; block_w <= 40; block_w++) {
            SCOPED_TRACE(::testing::Message() << format_name(format) << ", block_w " << block_w);
            const int32 block_h = 1 + block_w % 4;
            const int64 last_x = Frame::width - block_w;
            const int64 last_y = Frame::height - block_h;
            const Places places = Places::between(0, 0, last_x, last_y);
            // Points anywhere, some outside the places, the last ones at the
            // far corner; half the trail with recorded addresses.
            std::srand(unsigned(block_w));
            Spark s = hand_spark({ 7, 250, 31 }, 40, 40);
            for (int32 slot = 0; slot < 40; slot++) {
                const int32 x = std::rand() % (Frame::width + 8) - 4;
                place(s, slot, x, std::rand() % (Frame::height + 8) - 4);
            }
            place(s, 38, int32(last_x), 0);
            place(s, 39, int32(last_x), int32(last_y));

            Frame expected(size);
            const AddressMap expected_map { expected.bytes.data(), expected.stride, size, 1, true };
            const BlockWriter plain { &tables, format, size, expected.stride, block_w, block_h, expected.bytes.data(),
                Frame::width * size, Frame::height };
            Rgb ramp {};
            for (int32 slot = 0; slot < 40; slot++) {
                if (places.contains(s.trail_x[slot], s.trail_y[slot]))
                    fill_block(plain, pixel_address(expected_map, s.trail_x[slot], s.trail_y[slot]), ramp);
                next_color(ramp, s.color_step);
            }

            Frame f(size);
            AddressMap addresses { f.bytes.data(), f.stride, size, 1, true };
            s.addr_generation = 1;
            s.addr_valid = 20;
            for (int32 slot = 0; slot < 40; slot++)
                s.trail_addr[slot] = pixel_address(addresses, s.trail_x[slot], s.trail_y[slot]);
            const BlockWriter writer { &tables, format, size, f.stride, block_w, block_h, f.bytes.data(),
                Frame::width * size, Frame::height };
            const DirectWalk walk { writer, places, addresses, PixelWords(tables, format) };
            direct_trail_for(writer, places)(walk, s);
            EXPECT_EQ(f.bytes, expected.bytes);
            EXPECT_NE(f.bytes, Frame(size).bytes); // something was drawn
        }
    }
}

INSTANTIATE_KERNEL_TARGETS(DirectTrailKernel);
