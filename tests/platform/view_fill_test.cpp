// A view fills through its painter, which rounds the view's rectangle to
// pixels in registers of its own: that must give the bytes the painter gives
// for the pixels whose centres the rectangle covers, clipped to the view and
// its ancestors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include <View.h>

#include "emulation/display.h"
#include "emulation/painter.h"
#include "format_names.h"

namespace {

constexpr int32 screen_width = 40;
constexpr int32 screen_height = 24;

struct FillCase {
    const char* name;
    BRect rect; // in the view's coordinates
    pattern p;
    drawing_mode mode;
};

// In the grandchild's coordinates; it lies at (11, 1) on the screen, 21 x 11,
// and its parent cuts it to 14 x 9 (screen 11 to 24, 3 to 11).
const FillCase fill_cases[] = {
    { "WholeView", BRect(0, 0, 20, 10), B_SOLID_HIGH, B_OP_COPY },
    { "LowColour", BRect(1, 2, 6, 5), B_SOLID_LOW, B_OP_COPY },
    { "PastEveryEdge", BRect(-30, -30, 90, 90), B_SOLID_HIGH, B_OP_COPY },
    { "HalfPixelEdges", BRect(1.5f, 2.5f, 7.5f, 6.5f), B_SOLID_HIGH, B_OP_COPY },
    { "NearHalfEdges", BRect(1.49f, 2.51f, 7.51f, 6.49f), B_SOLID_HIGH, B_OP_COPY },
    { "NegativeHalves", BRect(-0.5f, -1.5f, 3.5f, 2.5f), B_SOLID_HIGH, B_OP_COPY },
    { "OnePixel", BRect(4, 4, 4, 4), B_SOLID_HIGH, B_OP_COPY },
    { "ThinnerThanAPixel", BRect(4.6f, 4, 5.4f, 8), B_SOLID_HIGH, B_OP_COPY },
    { "Inverted", BRect(8, 3, 2, 6), B_SOLID_HIGH, B_OP_COPY },
    { "OutsideTheParent", BRect(16, 0, 20, 10), B_SOLID_HIGH, B_OP_COPY },
    { "Blend", BRect(-2, 1, 18, 8), B_SOLID_HIGH, B_OP_BLEND },
    { "BlendHalfEdges", BRect(2.5f, 0.5f, 9.5f, 4.5f), B_SOLID_LOW, B_OP_BLEND },
    { "Pattern", BRect(1.5f, -1, 12.5f, 7.5f), B_MIXED_COLORS, B_OP_COPY },
    { "BlendPattern", BRect(-3, 2.5f, 30, 6), B_MIXED_COLORS, B_OP_BLEND },
};

const color_space fill_formats[] = { B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15 };

constexpr rgb_color warm_up { 90, 140, 30, 255 };
constexpr rgb_color high { 230, 70, 140, 255 };
constexpr rgb_color low { 20, 200, 250, 255 };

// Bytes that differ from pixel to pixel, for the blends to read.
void scatter(emulation::FrameBuffer& pixels)
{
    uint8* bits = pixels.Bits();
    for (size_t i = 0; i < pixels.SizeInBytes(); i++)
        bits[i] = static_cast<uint8>(i * 37 % 251);
}

// floor(v + 0.5) of each edge, as the view rounds to pixel centres.
clipping_rect centres(BRect r, BPoint origin)
{
    const auto edge = [](float v) { return static_cast<int32>(std::floor(v + 0.5f)); };
    return clipping_rect { edge(r.left + origin.x), edge(r.top + origin.y), edge(r.right + origin.x),
        edge(r.bottom + origin.y) };
}

using Param = std::tuple<color_space, FillCase>;

class ViewFill : public testing::TestWithParam<Param> {};

TEST_P(ViewFill, GivesThePaintersBytes)
{
    const color_space format = std::get<0>(GetParam());
    const FillCase& c = std::get<1>(GetParam());

    emulation::Display screen(screen_width, screen_height, format);
    emulation::Display expected(screen_width, screen_height, format);
    scatter(screen.Pixels());
    scatter(expected.Pixels());

    BView root(BRect(0, 0, screen_width - 1, screen_height - 1), "root", B_FOLLOW_ALL, B_WILL_DRAW);
    auto* parent = new BView(BRect(5, 3, 24, 14), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
    auto* view = new BView(BRect(6, -2, 26, 8), "view", B_FOLLOW_NONE, B_WILL_DRAW);
    root.AddChild(parent);
    parent->AddChild(view);
    emulation::attach(&root, &screen);

    const BPoint origin(11, 1);
    emulation::Painter painter(expected.Pixels());
    painter.AddClipRect(clipping_rect { 11, 1, 31, 11 });
    painter.AddClipRect(clipping_rect { 5, 3, 24, 14 });

    // The first fill works out where the view lies; the ones after it take
    // the painter of that placement.
    view->SetHighColor(warm_up);
    view->FillRect(view->Bounds());
    painter.FillRect(centres(view->Bounds(), origin), B_SOLID_HIGH, warm_up, warm_up, B_OP_COPY);

    view->SetHighColor(high);
    view->SetLowColor(low);
    view->SetDrawingMode(c.mode);
    view->FillRect(c.rect, c.p);
    const BRect inside = c.rect & view->Bounds();
    if (inside.IsValid())
        painter.FillRect(centres(inside, origin), c.p, high, low, c.mode);

    const emulation::FrameBuffer& got = screen.Pixels();
    const emulation::FrameBuffer& want = expected.Pixels();
    for (int32 y = 0; y < screen_height; y++) {
        for (int32 x = 0; x < screen_width; x++) {
            const rgb_color g = got.PixelAt(x, y);
            const rgb_color w = want.PixelAt(x, y);
            ASSERT_TRUE(g.red == w.red && g.green == w.green && g.blue == w.blue && g.alpha == w.alpha)
                << "pixel " << x << "," << y << ": " << int(g.red) << " " << int(g.green) << " " << int(g.blue) << " "
                << int(g.alpha) << ", the painter's " << int(w.red) << " " << int(w.green) << " " << int(w.blue) << " "
                << int(w.alpha);
        }
    }
    EXPECT_EQ(std::memcmp(got.Bits(), want.Bits(), got.SizeInBytes()), 0);
    emulation::attach(&root, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, ViewFill,
    testing::Combine(testing::ValuesIn(fill_formats), testing::ValuesIn(fill_cases)),
    [](const testing::TestParamInfo<Param>& info) {
        return std::string(format_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

} // namespace
