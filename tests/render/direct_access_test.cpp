/*
 * Checks how direct_connected carries a direct_buffer_info over into a DirectAccess, and how
 * address_map then yields pixel addresses from it. info_for builds each description over a plain
 * byte vector that stands in for the frame buffer; the tests themselves draw nothing into it.
 * Descriptions are applied in sequence to the same object where the outcome could depend on what
 * came before, and direct_disable ends the run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "direct_access.h"
#include "pixel_format.h"
#include "render_stage.h"

namespace {

// Holds the widest window row used here: columns up to 900 at 4 bytes each end at 901 * 4 = 3604.
constexpr int32 buffer_bytes_per_row = 4096;
constexpr int32 buffer_rows = 24;

struct Description {
    color_space format;
    // A plain integer because cases combine a mode with reason flags, such as B_DIRECT_MODIFY |
    // B_BUFFER_MOVED; info_for casts it back to the enum.
    uint32 state;
    bool has_bits;
};

direct_buffer_info info_for(const Description& d, uint8* bits)
{
    // Zeroes the fields not set below, so each description is fully determined.
    direct_buffer_info info {};
    info.buffer_state = static_cast<direct_buffer_state>(d.state);
    info.bits = d.has_bits ? bits : nullptr;
    info.bytes_per_row = buffer_bytes_per_row;
    info.bits_per_pixel = 8 * static_cast<uint32>(bytes_per_pixel(d.format));
    info.pixel_format = d.format;
    // Four different values, so an edge copied into the wrong field fails in expect_copied.
    info.window_bounds = clipping_rect { 3, 4, 900, 20 };
    return info;
}

// Also applied to descriptions that leave direct drawing off: the fields are expected to follow
// the latest description even then.
void expect_copied(const DirectAccess& d, const direct_buffer_info& info)
{
    EXPECT_EQ(d.fb_bits, info.bits);
    EXPECT_EQ(d.fb_bytes_per_row, info.bytes_per_row);
    EXPECT_EQ(d.fb_bits_per_pixel, info.bits_per_pixel);
    EXPECT_EQ(d.fb_pixel_format, info.pixel_format);
    EXPECT_EQ(d.fb_window_bounds.left, info.window_bounds.left);
    EXPECT_EQ(d.fb_window_bounds.top, info.window_bounds.top);
    EXPECT_EQ(d.fb_window_bounds.right, info.window_bounds.right);
    EXPECT_EQ(d.fb_window_bounds.bottom, info.window_bounds.bottom);
}

} // namespace

// Each description is applied both to fresh access and to access that a good
// description had turned on: the outcome depends on the description alone.
TEST(DirectConnected, TurnsDirectDrawingOnOnlyForAUsableFrameBuffer)
{
    std::vector<uint8> memory(buffer_bytes_per_row * buffer_rows);
    const struct {
        Description description;
        bool direct_ok;
    } cases[] = {
        { { B_RGB32, B_DIRECT_START, true }, true },
        { { B_RGBA32, B_DIRECT_START, true }, true },
        { { B_RGB24, B_DIRECT_START, true }, true },
        { { B_RGB16, B_DIRECT_START, true }, true },
        { { B_RGB15, B_DIRECT_START, true }, true },
        { { B_RGBA15, B_DIRECT_START, true }, true },
        { { B_RGB16, B_DIRECT_MODIFY | B_BUFFER_MOVED | B_CLIPPING_MODIFIED, true }, true },
        { { B_CMAP8, B_DIRECT_START, true }, false },
        { { B_GRAY8, B_DIRECT_START, true }, false },
        { { B_RGB32_BIG, B_DIRECT_START, true }, false },
        { { B_NO_COLOR_SPACE, B_DIRECT_START, true }, false },
        { { B_RGB32, B_DIRECT_STOP, true }, false },
        { { B_RGBA32, B_DIRECT_STOP, true }, false },
        { { B_RGB24, B_DIRECT_STOP, true }, false },
        { { B_RGB16, B_DIRECT_STOP, true }, false },
        { { B_RGB15, B_DIRECT_STOP, true }, false },
        { { B_RGBA15, B_DIRECT_STOP | B_BUFFER_RESET, true }, false },
        { { B_RGB32, B_DIRECT_START, false }, false },
    };
    for (const auto& c : cases) {
        const Description& d = c.description;
        SCOPED_TRACE(
            ::testing::Message() << format_name(d.format) << ", state " << d.state << (d.has_bits ? "" : ", no bits"));
        const direct_buffer_info info = info_for(d, memory.data());

        DirectAccess fresh;
        direct_connected(fresh, &info);
        EXPECT_EQ(fresh.direct_ok.load(), c.direct_ok);
        expect_copied(fresh, info);

        DirectAccess running;
        const direct_buffer_info good = info_for({ B_RGB32, B_DIRECT_START, true }, memory.data());
        direct_connected(running, &good);
        // Stops here if access was not on, since a later false would then not show that the new
        // description turned it off.
        ASSERT_TRUE(running.direct_ok.load());
        direct_connected(running, &info);
        EXPECT_EQ(running.direct_ok.load(), c.direct_ok);
        expect_copied(running, info);
    }
}

// Addresses recorded under one description must be told apart from those of
// the next, whatever the next one says.
TEST(DirectConnected, EveryDescriptionGetsANewNumber)
{
    std::vector<uint8> memory(buffer_bytes_per_row * buffer_rows);
    DirectAccess d;
    const Description sequence[] = {
        { B_RGB32, B_DIRECT_START, true },
        { B_RGB32, B_DIRECT_MODIFY | B_BUFFER_MOVED, true },
        { B_RGB32, B_DIRECT_STOP, true },
        { B_CMAP8, B_DIRECT_START, true },
        { B_RGB16, B_DIRECT_START, false },
        { B_RGB16, B_DIRECT_START, true },
    };
    uint32 previous = d.fb_generation;
    for (const Description& step : sequence) {
        const direct_buffer_info info = info_for(step, memory.data());
        direct_connected(d, &info);
        // Exactly one step per call, also for a stop, an unsupported format or missing bits.
        EXPECT_EQ(d.fb_generation, previous + 1) << format_name(step.format) << ", state " << step.state;
        previous = d.fb_generation;
    }
    // The last description was a usable one, so this has direct drawing to turn off.
    direct_disable(d);
    EXPECT_FALSE(d.direct_ok.load());
    // A count of 0 means each lock taken on the way has been released again.
    EXPECT_EQ(d.direct_lock.CountLocks(), 0);
}

// The address map is what the simulation step forms new points' addresses
// from: the description in force, with the pixel size of its format.
TEST(AddressMap, FormsAddressesUnderTheDescriptionInForce)
{
    std::vector<uint8> memory(buffer_bytes_per_row * buffer_rows);
    const struct {
        color_space format;
        // Column times pixel size plus row times bytes per row: for B_RGB32, 10 * 4 + 20 * 4096 =
        // 81960. The window's left and top of 3 and 4 are not added.
        intptr_t offset_of_10_20;
    } cases[] = {
        { B_RGB32, 81960 },
        { B_RGB24, 30 + 20 * buffer_bytes_per_row },
        { B_RGB16, 20 + 20 * buffer_bytes_per_row },
    };
    for (const auto& c : cases) {
        DirectAccess d;
        const direct_buffer_info info = info_for({ c.format, B_DIRECT_START, true }, memory.data());
        direct_connected(d, &info);
        const AddressMap map = address_map(d);
        EXPECT_TRUE(map.enabled) << format_name(c.format);
        EXPECT_EQ(map.generation, d.fb_generation) << format_name(c.format);
        EXPECT_EQ(pixel_address(map, 10, 20) - memory.data(), c.offset_of_10_20) << format_name(c.format);

        direct_disable(d);
        // The map is built anew here, because the one above is a copy taken while access was on.
        EXPECT_FALSE(address_map(d).enabled) << format_name(c.format);
    }
}
