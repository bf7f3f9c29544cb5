/*
 * Builds the input of a render pass by hand and judges the pixels the pass leaves. A test makes a
 * stage, paints it, may connect a frame buffer, puts sparks into the vector and calls pass(). It
 * then draws the blocks it expects on a PixelMap, and screen_matches compares the two pixel by
 * pixel.
 */
#include "render_stage.h"

#include <algorithm>
#include <sstream>

namespace {

// Enough differences to see the shape of a fault without flooding the log.
constexpr int32 reported_differences = 6;

} // namespace

void PrintTo(const rgb_color& c, std::ostream* out)
{
    *out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

void PrintTo(const Rgb& c, std::ostream* out)
{
    *out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

direct_buffer_info describe(const emulation::FrameBuffer& target, uint32 state)
{
    return target.Describe(static_cast<direct_buffer_state>(state));
}

PixelMap::PixelMap(int32 width, int32 height, rgb_color fill)
    : fWidth(width), fHeight(height), fPixels(static_cast<size_t>(width * height), fill)
{
}

void PixelMap::fill(int32 left, int32 top, int32 right, int32 bottom, rgb_color color)
{
    // Clamping keeps the unchecked index inside the vector. On a 12 x 10 map, fill(-1, 3, 0, 4,
    // color) colours column 0 in rows 3 and 4, and a rectangle wholly outside colours nothing.
    for (int32 y = std::max(top, 0); y <= std::min(bottom, fHeight - 1); y++) {
        for (int32 x = std::max(left, 0); x <= std::min(right, fWidth - 1); x++)
            fPixels[static_cast<size_t>(y) * size_t(fWidth) + size_t(x)] = color;
    }
}

::testing::AssertionResult screen_matches(const emulation::FrameBuffer& screen, const PixelMap& expected)
{
    // Sizes are compared first because the loops walk the screen's coordinates and at() does not
    // check its own.
    if (screen.Width() != expected.width() || screen.Height() != expected.height())
        return ::testing::AssertionFailure() << "the screen is " << screen.Width() << " x " << screen.Height()
                                             << ", the map " << expected.width() << " x " << expected.height();
    int32 wrong = 0;
    std::ostringstream report;
    for (int32 y = 0; y < screen.Height(); y++) {
        for (int32 x = 0; x < screen.Width(); x++) {
            const rgb_color actual = screen.PixelAt(x, y);
            const rgb_color wanted = expected.at(x, y);
            // Alpha takes no part in the comparison.
            if (actual.red == wanted.red && actual.green == wanted.green && actual.blue == wanted.blue)
                continue;
            // The count goes on after the listing stops: with 10 wrong pixels, six are listed and
            // the message still says 10.
            if (wrong++ < reported_differences) {
                report << "\n  (" << x << ", " << y << ") is ";
                PrintTo(actual, &report);
                report << ", expected ";
                PrintTo(wanted, &report);
            }
        }
    }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " of " << screen.Width() * screen.Height()
                                         << " pixels differ:" << report.str();
}

::testing::AssertionResult all_zero(const emulation::FrameBuffer& screen)
{
    const uint8* bits = screen.Bits();
    const uint8* end = bits + screen.SizeInBytes();
    const uint8* first = std::find_if(bits, end, [](uint8 b) { return b != 0; });
    if (first == end)
        return ::testing::AssertionSuccess();
    // Dividing by the row length turns the offset into a position: at 64 bytes per row, offset 130
    // is byte 2 of row 2.
    const auto offset = first - bits;
    return ::testing::AssertionFailure() << "byte " << offset << " (row " << offset / screen.BytesPerRow() << ", byte "
                                         << offset % screen.BytesPerRow() << " of the row) is " << int(*first);
}

Spark hand_spark(Rgb color_step, int32 head, int32 trail_count, int32 life)
{
    Spark s;
    s.color_step = color_step;
    s.head = head;
    s.trail_count = trail_count;
    s.life = life;
    std::fill(std::begin(s.trail_x), std::end(s.trail_x), offscreen);
    std::fill(std::begin(s.trail_y), std::end(s.trail_y), offscreen);
    return s;
}

void place(Spark& spark, int32 slot, int32 x, int32 y)
{
    spark.trail_x[slot] = x;
    spark.trail_y[slot] = y;
}

// BRect edges are inclusive, so a 12 x 10 screen has bounds 11 x 9, and the geometry takes the
// same numbers.
RenderStage::RenderStage(int32 width, int32 height, int32 block_w, int32 block_h, color_space format)
    : display(width, height, format), screen(display.Pixels()),
      view(BRect(0, 0, width - 1, height - 1), "render", B_FOLLOW_ALL, B_WILL_DRAW), geometry { float(width - 1),
          float(height - 1), block_w, block_h, 1, 1, 0 }
{
    emulation::attach(&view, &display);
    build_color_tables(tables);
}

// Detaches while view and display both still exist; members are destroyed only after this body.
RenderStage::~RenderStage() { emulation::attach(&view, nullptr); }

void RenderStage::paint(rgb_color color)
{
    const drawing_mode mode = view.DrawingMode();
    view.SetDrawingMode(B_OP_COPY);
    view.SetHighColor(color);
    view.FillRect(view.Bounds(), B_SOLID_HIGH);
    view.SetDrawingMode(mode);
}

void RenderStage::connect(const emulation::FrameBuffer& target, uint32 state)
{
    const direct_buffer_info info = describe(target, state);
    direct_connected(direct, &info);
}

void RenderStage::pass()
{
    // Tests may resize the vector between passes, so count and pointer are taken afresh each time.
    // on_respawn must not grow it, since a reallocation would leave the pass with a dangling
    // pointer.
    settings.num_sparks = static_cast<int32>(sparks.size());
    render_pass(RenderFrame { &view, &geometry, &settings, sparks.data(), &direct, &tables, [this](int32 i) {
                                 respawned.push_back(i);
                                 if (on_respawn)
                                     on_respawn(i);
                             } });
}
