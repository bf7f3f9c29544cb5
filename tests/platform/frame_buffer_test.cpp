/*
 * Checks frame buffers and the painter byte by byte in each format listed in format_cases. A test
 * fills a tiny padded screen, and dump() turns all its bytes into text, padding included.
 * expected_dump() builds the same text from a model buffer that it writes itself, without the
 * painter, so a write to a wrong place shows up as well as a wrong colour. The later tests cover
 * clipping, refused sizes and formats, and memory that a buffer only wraps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulation/frame_buffer.h"
#include "emulation/painter.h"
#include "emulation/pixel_codec.h"

using emulation::FrameBuffer;

namespace {

// A different value in every byte, so a byte copied to the wrong place shows.
uint8 marker_at(size_t offset) { return static_cast<uint8>(0x40 + offset % 61); }
constexpr int32 tiny_width = 3;
constexpr int32 tiny_height = 2;
// Gives strides of 15, 12 and 9 bytes for pixels of 4, 3 and 2. The largest buffer is then 30
// bytes, less than the 61 markers before marker_at repeats.
constexpr int32 row_padding = 3;

constexpr rgb_color white { 255, 255, 255, 255 };
constexpr rgb_color sample { 200, 100, 50, 255 };
constexpr rgb_color odd { 7, 130, 255, 255 };

using Bytes = std::vector<uint8>;

// What one format should hold after each kind of drawing. Bytes stand in memory order, blue first
// in the formats with a byte per channel: sample's 200, 100, 50 is 0x32, 0x64, 0xc8.
struct FormatCase {
    color_space format;
    const char* name;
    Bytes white;
    Bytes sample;
    Bytes odd;
    // White blended onto a stored sample, each channel averaged and rounded down: (200 + 255) / 2
    // is 227, or 0xe3. In B_RGB16 red reads back as 198, so there the average to store is 226.
    Bytes white_over_sample;
    // Half of each channel: red 200 over black leaves 100, or 0x64.
    Bytes sample_over_black;
    // Differs from sample where a format stores fewer than eight bits to a channel.
    rgb_color sample_read_back;
};

// GoogleTest finds this by the argument's namespace and prints the name in failures instead of the
// struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase format_cases[] = {
    { B_RGB32, "B_RGB32", { 0xff, 0xff, 0xff, 0 }, { 0x32, 0x64, 0xc8, 0 }, { 0xff, 0x82, 0x07, 0 },
        { 0x98, 0xb1, 0xe3, 0 }, { 0x19, 0x32, 0x64, 0 }, { 200, 100, 50, 255 } },
    { B_RGBA32, "B_RGBA32", { 0xff, 0xff, 0xff, 0 }, { 0x32, 0x64, 0xc8, 0 }, { 0xff, 0x82, 0x07, 0 },
        { 0x98, 0xb1, 0xe3, 0 }, { 0x19, 0x32, 0x64, 0 }, { 200, 100, 50, 255 } },
    { B_RGB24, "B_RGB24", { 0xff, 0xff, 0xff }, { 0x32, 0x64, 0xc8 }, { 0xff, 0x82, 0x07 }, { 0x98, 0xb1, 0xe3 },
        { 0x19, 0x32, 0x64 }, { 200, 100, 50, 255 } },
    { B_RGB16, "B_RGB16", { 0xff, 0xff }, { 0x06, 0xc3 }, { 0x1f, 0x04 }, { 0x72, 0xdd }, { 0x83, 0x61 },
        { 198, 97, 49, 255 } },
    { B_RGB15, "B_RGB15", { 0xff, 0x7f }, { 0x86, 0x61 }, { 0xff, 0x01 }, { 0xb2, 0x6e }, { 0xc3, 0x30 },
        { 198, 99, 49, 255 } },
    { B_RGBA15, "B_RGBA15", { 0xff, 0x7f }, { 0x86, 0x61 }, { 0xff, 0x01 }, { 0xb2, 0x6e }, { 0xc3, 0x30 },
        { 198, 99, 49, 255 } },
};

// The screen's bytes in hex, one row per line, padding after a bar.
std::string dump(const FrameBuffer& s)
{
    const int32 pixel_bytes = s.Width() * emulation::pixel_size(s.Format());
    std::string out;
    // Two digits, a space and the terminating zero.
    char hex[4];
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 i = 0; i < s.BytesPerRow(); i++) {
            std::snprintf(hex, sizeof hex, "%02X ", s.Bits()[y * s.BytesPerRow() + i]);
            // The bar goes before the first padding byte. Without padding, i never reaches
            // pixel_bytes and no bar is printed.
            out += (i == pixel_bytes ? "| " : "") + std::string(hex);
        }
        out += "\n";
    }
    return out;
}

void mark(FrameBuffer& s)
{
    // Runs over the whole buffer, so padding is marked too. Markers lie between 0x40 and 0x7c and
    // so differ from zeroed bytes.
    for (size_t i = 0; i < s.SizeInBytes(); i++)
        s.Bits()[i] = marker_at(i);
}

// The state of the bytes outside the drawn area: as a new buffer has them, or as mark() left them.
enum Rest { zeroed, marked };

// What dump() shows when the pixels in `area` hold `pixel` and every other
// byte is as `rest` left it.
std::string expected_dump(const FrameBuffer& s, clipping_rect area, const Bytes& pixel, Rest rest)
{
    // Uses the same stride, as dumps match only when the padding does. A new buffer starts as
    // zeros, so zeroed needs no step of its own.
    FrameBuffer model(s.Width(), s.Height(), s.Format(), s.BytesPerRow());
    if (rest == marked)
        mark(model);
    const int32 size = emulation::pixel_size(s.Format());
    // Edges are inclusive, so { 0, 0, -1, -1 } draws nothing, and pixel may then be empty. Nothing
    // is clipped here: the area must lie within the buffer.
    for (int32 y = area.top; y <= area.bottom; y++) {
        for (int32 x = area.left; x <= area.right; x++)
            std::memcpy(model.Bits() + y * s.BytesPerRow() + x * size, pixel.data(), pixel.size());
    }
    return dump(model);
}

class ScreenFormat : public testing::TestWithParam<FormatCase> {
protected:
    // A padded stride shows any write past a row's last pixel.
    FrameBuffer screen { tiny_width, tiny_height, GetParam().format,
        tiny_width* emulation::pixel_size(GetParam().format) + row_padding };

    // The :: is needed because this method hides the free function of the same name.
    void mark() { ::mark(screen); }
    void fill(clipping_rect area, rgb_color high, drawing_mode mode, const pattern& p = B_SOLID_HIGH,
        rgb_color low = rgb_color { 0, 0, 0, 255 })
    {
        // A new painter for each fill, so no clipping carries over from one to the next.
        emulation::Painter(screen).FillRect(area, p, high, low, mode);
    }
};

constexpr clipping_rect whole { 0, 0, tiny_width - 1, tiny_height - 1 };

std::string text(clipping_rect r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

} // namespace

TEST_P(ScreenFormat, CopyStoresEachColourByteForByte)
{
    const FormatCase& c = GetParam();
    // Refers to the bytes in the test's parameter, which outlives the loop.
    struct Colour {
        rgb_color colour;
        const Bytes& bytes;
    };
    // This column ends at the padding, and the single pixel below has a neighbour on each side, so
    // a pixel written too wide spoils a marker in either case.
    const clipping_rect right_column { 2, 0, 2, 1 };
    const clipping_rect one_pixel { 1, 1, 1, 1 };
    for (const Colour& k : { Colour { white, c.white }, Colour { sample, c.sample }, Colour { odd, c.odd } }) {
        // Marked anew before each fill, or the pixels of the fill before would still be there.
        mark();
        fill(right_column, k.colour, B_OP_COPY);
        EXPECT_EQ(dump(screen), expected_dump(screen, right_column, k.bytes, marked));
        mark();
        fill(one_pixel, k.colour, B_OP_COPY);
        EXPECT_EQ(dump(screen), expected_dump(screen, one_pixel, k.bytes, marked));
    }
    uint8 out[4];
    EXPECT_EQ(emulation::encode_pixel(c.format, sample, out), emulation::pixel_size(c.format));
}

TEST_P(ScreenFormat, LowPatternTakesTheLowColour)
{
    mark();
    // The two colours differ, so a fill that took the high one would leave white.
    fill(whole, white, B_OP_COPY, B_SOLID_LOW, sample);
    EXPECT_EQ(dump(screen), expected_dump(screen, whole, GetParam().sample, marked));
}

TEST_P(ScreenFormat, PixelAtWidensTheStoredChannels)
{
    fill(whole, sample, B_OP_COPY);
    EXPECT_EQ(screen.PixelAt(1, 1), GetParam().sample_read_back);
    // White has to come back as full 255 in each channel, also from five or six stored bits;
    // widening that left the low bits at zero would fall short.
    fill(whole, white, B_OP_COPY);
    EXPECT_EQ(screen.PixelAt(2, 0), white);
}

// Blending averages the source with the pixel as read back, and stores the
// result as a copy would.
TEST_P(ScreenFormat, BlendAveragesWithThePixelReadBack)
{
    const FormatCase& c = GetParam();
    fill(whole, sample, B_OP_COPY);
    // Whatever a 4-byte pixel's spare byte holds plays no part.
    const int32 size = emulation::pixel_size(c.format);
    if (size == 4) {
        for (int32 y = 0; y < tiny_height; y++) {
            for (int32 x = 0; x < tiny_width; x++)
                screen.Bits()[y * screen.BytesPerRow() + x * size + 3] = 0x77;
        }
    }
    fill(whole, white, B_OP_BLEND);
    // The rest is zeroed because the screen was never marked; the 0x77 bytes must have become 0 as
    // well.
    EXPECT_EQ(dump(screen), expected_dump(screen, whole, c.white_over_sample, zeroed));

    // Padding stays as it was; the fourth byte of a 4-byte pixel is stored as 0.
    mark();
    // Blackens just the pixels of the first row. Its padding and the whole second row keep their
    // markers.
    std::memset(screen.Bits(), 0, screen.BytesPerRow() - row_padding);
    fill(clipping_rect { 0, 0, tiny_width - 1, 0 }, sample, B_OP_BLEND);
    FrameBuffer model(tiny_width, tiny_height, c.format, screen.BytesPerRow());
    ::mark(model);
    // Writes the blended pixels over the first row of an equally marked model, so both the padding
    // and the second row must match their markers.
    for (int32 x = 0; x < tiny_width; x++)
        std::memcpy(model.Bits() + x * c.sample_over_black.size(), c.sample_over_black.data(),
            c.sample_over_black.size());
    EXPECT_EQ(dump(screen), dump(model));
}

TEST_P(ScreenFormat, BlendIgnoresAlphaAndThePattern)
{
    const FormatCase& c = GetParam();
    fill(whole, sample, B_OP_COPY);
    // Alpha 0 still counts as a full source: the result is the same average as with opaque white.
    fill(whole, rgb_color { 255, 255, 255, 0 }, B_OP_BLEND);
    EXPECT_EQ(dump(screen), expected_dump(screen, whole, c.white_over_sample, zeroed));

    fill(whole, sample, B_OP_COPY);
    // The low pattern makes white, the low colour, the source here. Blending the high colour would
    // average sample with itself and leave it as it was.
    fill(whole, sample, B_OP_BLEND, B_SOLID_LOW, white);
    EXPECT_EQ(dump(screen), expected_dump(screen, whole, c.white_over_sample, zeroed));
}

TEST_P(ScreenFormat, ACopyKeepsTheBytesInNewMemory)
{
    // The first pixel stays zero, so the copy has to carry both drawn and untouched bytes.
    fill(clipping_rect { 1, 0, 2, 0 }, odd, B_OP_COPY);
    const FrameBuffer copy = FrameBuffer::CopyOf(screen);
    EXPECT_NE(copy.Bits(), screen.Bits());
    EXPECT_TRUE(copy.OwnsBits());
    EXPECT_EQ(copy.BytesPerRow(), screen.BytesPerRow());
    EXPECT_EQ(dump(copy), dump(screen));
}

// What a saver is told: the memory, stride and format it draws into, the whole
// screen as its window, and the new memory after a move.
TEST_P(ScreenFormat, DescribesItsFrameBuffer)
{
    const direct_buffer_info info = screen.Describe(B_DIRECT_START);
    EXPECT_EQ(info.buffer_state, B_DIRECT_START);
    EXPECT_EQ(info.bits, screen.Bits());
    EXPECT_EQ(info.bytes_per_row, tiny_width * emulation::pixel_size(GetParam().format) + row_padding);
    EXPECT_EQ(info.pixel_format, GetParam().format);
    const clipping_rect& b = info.window_bounds;
    EXPECT_TRUE(b.left == 0 && b.top == 0 && b.right == tiny_width - 1 && b.bottom == tiny_height - 1)
        << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom;

    const FrameBuffer copy = FrameBuffer::CopyOf(screen);
    // The flags combine to a plain int, so the enum type has to be restored by hand.
    const direct_buffer_info moved = copy.Describe(direct_buffer_state(B_DIRECT_MODIFY | B_BUFFER_MOVED));
    EXPECT_EQ(moved.bits, copy.Bits());
    EXPECT_EQ(moved.buffer_state, B_DIRECT_MODIFY | B_BUFFER_MOVED);
}

// Names each case after its format instead of its index. Test names may hold only letters, digits
// and underscores, which these do.
INSTANTIATE_TEST_SUITE_P(AllFormats, ScreenFormat, testing::ValuesIn(format_cases),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(Painter, ClipsFillsToTheBuffer)
{
    FrameBuffer screen(tiny_width, tiny_height, B_RGB32, tiny_width * 4 + row_padding);
    const Bytes red { 0, 0, 0xff, 0 };
    const rgb_color high { 255, 0, 0, 255 };
    const rgb_color low { 0, 0, 0, 255 };

    emulation::Painter painter(screen);
    painter.FillRect(clipping_rect { -5, -5, 100, 100 }, B_SOLID_HIGH, high, low, B_OP_COPY);
    EXPECT_EQ(dump(screen), expected_dump(screen, whole, red, zeroed));

    mark(screen);
    // In turn: right of the last column, below the last row, left of the first column, and a
    // rectangle whose left edge lies beyond its right.
    const clipping_rect nothing[] = { { 3, 0, 9, 1 }, { 0, 2, 2, 9 }, { -9, -9, -1, 1 }, { 2, 1, 1, 1 } };
    for (const clipping_rect& area : nothing)
        painter.FillRect(area, B_SOLID_HIGH, high, low, B_OP_COPY);
    EXPECT_EQ(dump(screen), expected_dump(screen, clipping_rect { 0, 0, -1, -1 }, red, marked));
}

TEST(FrameBuffer, StartsZeroedAndRejectsWhatItCannotHold)
{
    // Five pixels of 3 bytes take 15, so 17 leaves 2 bytes of padding, and four rows make 68
    // bytes.
    FrameBuffer screen(5, 4, B_RGB24, 17);
    EXPECT_EQ(screen.BytesPerRow(), 17);
    EXPECT_EQ(screen.SizeInBytes(), 68u);
    EXPECT_EQ(dump(screen), expected_dump(screen, clipping_rect { 0, 0, -1, -1 }, {}, zeroed));
    // Without a stride given, rows are packed: 5 pixels of 2 bytes.
    EXPECT_EQ(FrameBuffer(5, 4, B_RGB16).BytesPerRow(), 10);

    // Refused in turn for the format, for a stride one byte short of the 20 a row needs, and for
    // having no width.
    EXPECT_THROW(FrameBuffer(5, 4, B_CMAP8), std::invalid_argument);
    EXPECT_THROW(FrameBuffer(5, 4, B_RGB32, 19), std::invalid_argument);
    EXPECT_THROW(FrameBuffer(0, 4, B_RGB32), std::invalid_argument);
    EXPECT_FALSE(emulation::is_supported(B_RGB32_BIG));
}

// A wrapper reads and writes the memory it was given, keeps its stride, and
// leaves it alone when it goes.
TEST(FrameBuffer, WrapsMemoryItDoesNotOwn)
{
    // Two rows of 9 bytes, 18 in all, each 0x11 so that any byte written shows.
    std::vector<uint8> memory(size_t(tiny_width * 2 + row_padding) * tiny_height, 0x11);
    {
        FrameBuffer wrapped = FrameBuffer::Wrap(tiny_width, tiny_height, B_RGB16, tiny_width * 2 + row_padding,
            memory.data());
        EXPECT_FALSE(wrapped.OwnsBits());
        EXPECT_EQ(wrapped.Bits(), memory.data());
        EXPECT_EQ(wrapped.RowAt(1), memory.data() + tiny_width * 2 + row_padding);
        emulation::Painter(wrapped).FillRect(clipping_rect { 1, 1, 1, 1 }, B_SOLID_HIGH, white, white, B_OP_COPY);
        // Moving hands on the same memory; no pixels are copied.
        const FrameBuffer moved = std::move(wrapped);
        EXPECT_EQ(moved.Bits(), memory.data());
        EXPECT_EQ(moved.PixelAt(0, 0), emulation::decode_pixel(B_RGB16, memory.data()));
    }
    // Byte 11: one row of 9 bytes, then one pixel of 2. Read after the inner scope has ended, so
    // the memory must have outlived both wrappers.
    const size_t white_at = tiny_width * 2 + row_padding + 2;
    EXPECT_EQ(memory[white_at], 0xff);
    EXPECT_EQ(memory[white_at + 1], 0xff);
    // The other 16 bytes are untouched, padding included.
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0x11), std::ptrdiff_t(memory.size() - 2));

    // Refused for null memory, then for a stride of 11 where a row needs 12, then for the format.
    EXPECT_THROW(FrameBuffer::Wrap(3, 2, B_RGB32, 0, nullptr), std::invalid_argument);
    EXPECT_THROW(FrameBuffer::Wrap(3, 2, B_RGB32, 11, memory.data()), std::invalid_argument);
    EXPECT_THROW(FrameBuffer::Wrap(3, 2, B_GRAY8, 3, memory.data()), std::invalid_argument);
}

// Each clip rectangle narrows what the ones before it left, never widens it.
TEST(Painter, ClipRectanglesOnlyNarrow)
{
    FrameBuffer screen(tiny_width, tiny_height, B_RGB32, tiny_width * 4 + row_padding);
    emulation::Painter painter(screen);
    EXPECT_EQ(text(painter.ClipRect()), text(whole));
    // Cuts the whole buffer, 0,0 to 2,1, down to 1,0 to 2,1. The next one takes off the top row
    // and leaves 1,1 to 2,1, although it reaches further left.
    painter.AddClipRect(clipping_rect { 1, -4, 9, 9 });
    painter.AddClipRect(clipping_rect { -9, 1, 9, 9 });
    EXPECT_EQ(text(painter.ClipRect()), "1,1,2,1");
    painter.FillRect(whole, B_SOLID_HIGH, white, white, B_OP_COPY);
    EXPECT_EQ(dump(screen), expected_dump(screen, clipping_rect { 1, 1, 2, 1 }, Bytes { 0xff, 0xff, 0xff, 0 }, zeroed));

    EXPECT_FALSE(painter.IsClippedAway());
    // Lies inside the buffer but shares no pixel with what is left, so nothing remains to draw on,
    // even for a fill of the whole buffer.
    painter.AddClipRect(clipping_rect { 0, 0, 0, 0 });
    EXPECT_TRUE(painter.IsClippedAway());
    mark(screen);
    painter.FillRect(whole, B_SOLID_HIGH, white, white, B_OP_COPY);
    EXPECT_EQ(dump(screen), expected_dump(screen, clipping_rect { 0, 0, -1, -1 }, {}, marked));
}
