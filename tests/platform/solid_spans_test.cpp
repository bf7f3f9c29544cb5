#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "emulation/frame_buffer.h"
#include "emulation/painter.h"
#include "emulation/pixel_codec.h"
#include "emulation/solid_spans.h"
#include "kernel_targets.h"

namespace {

using emulation::FrameBuffer;
using emulation::Painter;

constexpr color_space formats[] = { B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15 };
constexpr pattern solid_high_pattern = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
constexpr pattern solid_low_pattern = { { 0, 0, 0, 0, 0, 0, 0, 0 } };
constexpr rgb_color colours[] = { { 0, 0, 0, 255 }, { 255, 255, 255, 255 }, { 200, 100, 50, 255 }, { 7, 129, 254, 255 },
    { 1, 2, 3, 255 } };

// The rule a pixel follows, one pixel at a time: read back wide, averaged
// with the colour, stored as a copy stores a colour.
void blend_one(color_space format, rgb_color c, uint8* pixel)
{
    const rgb_color d = emulation::decode_pixel(format, pixel);
    const rgb_color mixed { static_cast<uint8>((c.red + d.red) >> 1), static_cast<uint8>((c.green + d.green) >> 1),
        static_cast<uint8>((c.blue + d.blue) >> 1), 255 };
    emulation::encode_pixel(format, mixed, pixel);
}

std::vector<uint8> bytes_of(const FrameBuffer& b) { return std::vector<uint8>(b.Bits(), b.Bits() + b.SizeInBytes()); }

} // namespace

// Every 16-bit value a pixel can hold, blended with a few colours: the same
// stored value as the rule gives one pixel at a time.
TEST(SolidSpans, SixteenBitBlendFollowsTheRuleForEveryValue)
{
    for (const color_space format : { B_RGB16, B_RGB15, B_RGBA15 }) {
        for (const rgb_color c : colours) {
            FrameBuffer screen(256, 256, format);
            for (int32 v = 0; v < 65536; v++) {
                screen.Bits()[2 * v] = static_cast<uint8>(v);
                screen.Bits()[2 * v + 1] = static_cast<uint8>(v >> 8);
            }
            std::vector<uint8> expected = bytes_of(screen);
            for (int32 v = 0; v < 65536; v++)
                blend_one(format, c, expected.data() + 2 * v);
            Painter(screen).FillRect(clipping_rect { 0, 0, 255, 255 }, solid_high_pattern, c, c, B_OP_BLEND);
            ASSERT_EQ(bytes_of(screen), expected)
                << "format " << format << ", colour " << int(c.red) << " " << int(c.green) << " " << int(c.blue);
        }
    }
}

namespace {

// Where the rows lie: rows 3 bytes longer than their pixels, so that they
// start anywhere within 16 bytes, or a whole number of 16 bytes apart; the
// buffer's memory on a 16-byte boundary or 1 or 4 bytes past one (pixels off
// every boundary); the rectangle in the middle rows or from the first row to
// the last, where the widest rows of 4-byte pixels end at the buffer's last
// byte. The memory ends where the buffer ends, so that a sanitiser sees any
// access past it.
struct Layout {
    bool rows_of_16;
    int32 shift;
    int32 top;
    int32 bottom;
};
constexpr Layout layouts[] = { { false, 0, 1, 3 }, { true, 0, 1, 3 }, { true, 1, 1, 3 }, { true, 4, 1, 3 },
    { true, 0, 0, 4 }, { true, 4, 0, 4 }, { false, 1, 0, 4 } };

// Columns 3 to 3 + w - 1 (the widest rows end at the last pixel) of the
// layout's rows, copied or blended over noise: each pixel of the rectangle as
// the rule has it, and not one byte outside it, padding included. Direct,
// the span fill or blend called straight; otherwise the painter's.
void check_fill(color_space format, const Layout& layout, int32 w, drawing_mode mode, bool high, bool direct = false)
{
    constexpr int32 width = 44;
    constexpr int32 height = 5;
    const int32 size = emulation::pixel_size(format);
    const int32 stride = layout.rows_of_16 ? (width * size + 15) / 16 * 16 : width * size + 3;
    std::vector<uint8> memory(static_cast<size_t>(layout.shift + stride * height));
    for (uint8& byte : memory)
        byte = static_cast<uint8>(std::rand());
    FrameBuffer screen = FrameBuffer::Wrap(width, height, format, stride, memory.data() + layout.shift);
    const rgb_color c = colours[w % 5];
    const rgb_color other = colours[(w + 1) % 5];
    std::vector<uint8> expected = memory;
    const int32 left = width - w - 1 > 3 ? 3 : width - w;
    for (int32 y = layout.top; y <= layout.bottom; y++) {
        for (int32 x = left; x < left + w; x++) {
            uint8* pixel = expected.data() + layout.shift + y * stride + x * size;
            if (mode == B_OP_BLEND)
                blend_one(format, c, pixel);
            else
                emulation::encode_pixel(format, c, pixel);
        }
    }
    if (direct) {
        const emulation::SpanRows rows { screen.RowAt(layout.top) + left * size, w * size, stride,
            layout.bottom - layout.top + 1, format };
        if (mode == B_OP_BLEND)
            emulation::blend_solid(rows, c);
        else
            emulation::fill_solid(rows, c);
    } else {
        Painter(screen).FillRect(clipping_rect { left, layout.top, left + w - 1, layout.bottom },
            high ? solid_high_pattern : solid_low_pattern, high ? c : other, high ? other : c, mode);
    }
    ASSERT_EQ(memory, expected) << "format " << format << ", width " << w << ", mode " << mode
                                << (high ? ", high" : ", low") << ", stride " << stride << ", shift " << layout.shift
                                << ", rows " << layout.top << " to " << layout.bottom
                                << (direct ? ", called directly" : "");
}

} // namespace

// Every width from one pixel to past two stores' worth, in every format and
// layout.
TEST(SolidSpans, EveryWidthFollowsTheRuleAndStaysInside)
{
    std::srand(7);
    for (const color_space format : formats)
        for (const Layout& layout : layouts)
            for (int32 w = 1; w <= 40; w++)
                for (const drawing_mode mode : { B_OP_COPY, B_OP_BLEND })
                    for (const bool high : { true, false }) {
                        check_fill(format, layout, w, mode, high);
                        if (testing::Test::HasFatalFailure())
                            return;
                    }
}

// The fill and the blend of each instruction set, called straight.
class SolidSpanKernel : public KernelTarget {
protected:
    void SetUp() override
    {
        KernelTarget::SetUp();
        if (!IsSkipped())
            emulation::choose_span_kernels(GetParam());
    }
    void TearDown() override
    {
        emulation::choose_span_kernels(0);
        KernelTarget::TearDown();
    }
};

TEST_P(SolidSpanKernel, EveryWidthFollowsTheRuleAndStaysInside)
{
    std::srand(11);
    for (const color_space format : formats)
        for (const Layout& layout : layouts)
            for (int32 w = 1; w <= 40; w++)
                for (const drawing_mode mode : { B_OP_COPY, B_OP_BLEND }) {
                    check_fill(format, layout, w, mode, true, true);
                    if (testing::Test::HasFatalFailure())
                        return;
                }
}

INSTANTIATE_KERNEL_TARGETS(SolidSpanKernel);
