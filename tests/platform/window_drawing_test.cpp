/*
 * Checks which pixels views change, both in a window's drawing passes and in calls made outside
 * them. The window tests build a tree of views on a WindowStage, run pass(), which returns the
 * rectangles it drew, and compare the screen pixel by pixel; Filler views also keep the update
 * rectangles handed to them. Some tests change the screen behind the window's back, so that the
 * next pass reveals exactly what it repaints. The per-format tests use no window: they attach a
 * view to a Display, draw, and detach it before reading the pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <View.h>

#include "emulation/painter.h"
#include "format_names.h"
#include "window_stage.h"

namespace {

constexpr rgb_color black { 0, 0, 0, 255 };
constexpr rgb_color high { 255, 0, 0, 255 };
constexpr rgb_color poke { 0, 255, 0, 255 };

// A view that fills itself with its high colour and remembers what it was
// asked to draw.
class Filler : public BView {
public:
    Filler(BRect frame, rgb_color color, const char* name = "filler") : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW)
    {
        // With no background of its own, the view shows its high colour only where Draw put it.
        SetViewColor(B_TRANSPARENT_COLOR);
        SetHighColor(color);
    }
    void Draw(BRect update) override
    {
        asked.push_back(update);
        // Fills the whole view, not just the update rectangle, so keeping to the update is left to
        // the clipping of the pass, which is what the tests measure.
        FillRect(Bounds());
    }
    // One entry for each call of Draw, oldest first, in the view's own coordinates.
    std::vector<BRect> asked;
};

// Writes straight to the frame buffer, past the views and the window, so nothing is invalidated
// and no later pass is asked for.
void set_pixel(emulation::FrameBuffer& s, int32 x, int32 y, rgb_color c)
{
    emulation::Painter(s).FillRect(clipping_rect { x, y, x, y }, B_SOLID_HIGH, c, c, B_OP_COPY);
}

} // namespace

// Each view draws in its own coordinates and only where it and every one of
// its ancestors lie, in the window's pass and outside it.
TEST(WindowDrawing, ChildrenAreClippedToEveryAncestor)
{
    WindowStage stage(24, 24);
    const rgb_color p { 10, 10, 10, 255 };
    const rgb_color c { 20, 20, 20, 255 };
    const rgb_color g { 30, 30, 30, 255 };
    auto* parent = new Filler(BRect(5, 5, 14, 14), p, "parent");
    auto* child = new Filler(BRect(5, 5, 20, 20), c, "child");
    auto* grandchild = new Filler(BRect(3, 3, 30, 30), g, "grandchild");
    child->AddChild(grandchild);
    parent->AddChild(child);
    stage.window.AddChild(parent);
    stage.pass();

    const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    // The innermost view is tested first, as the areas nest. Origins add up: the child starts at 5
    // + 5 = 10 and the grandchild at 10 + 3 = 13. Both reach beyond the parent, whose last pixel
    // is 14, so only 2 x 2 pixels of the grandchild show.
    auto expected = [&](int32 x, int32 y) {
        if (x >= 13 && x <= 14 && y >= 13 && y <= 14)
            return g;
        if (x >= 10 && x <= 14 && y >= 10 && y <= 14)
            return c;
        if (x >= 5 && x <= 14 && y >= 5 && y <= 14)
            return p;
        return panel;
    };
    for (int32 y = 0; y < 24; y++) {
        for (int32 x = 0; x < 24; x++)
            ASSERT_EQ(stage.screen.PixelAt(x, y), expected(x, y)) << x << "," << y;
    }

    // From here on the calls are made outside a pass, and the screen is read without running
    // another.
    grandchild->SetHighColor(high);
    grandchild->FillRect(BRect(-100, -100, 100, 100));
    // Inside the clip the diagonal meets only (13,13) and (14,14), which the fill has already
    // coloured; a line that escaped the clip would show on the pixels around it.
    grandchild->StrokeLine(BPoint(-50, -50), BPoint(50, 50));
    for (int32 y = 0; y < 24; y++) {
        for (int32 x = 0; x < 24; x++) {
            const bool inside = x >= 13 && x <= 14 && y >= 13 && y <= 14;
            ASSERT_EQ(stage.screen.PixelAt(x, y), inside ? high : expected(x, y)) << x << "," << y;
        }
    }
}

// Invalidate leads to a pass that draws only the rectangle asked for, and
// only in the views under it.
TEST(WindowDrawing, InvalidateRedrawsOnlyWhatWasAsked)
{
    WindowStage stage(40, 20);
    auto* left = new Filler(BRect(0, 0, 19, 19), rgb_color { 0, 0, 200, 255 }, "left");
    auto* right = new Filler(BRect(20, 0, 39, 19), rgb_color { 0, 200, 0, 255 }, "right");
    stage.window.AddChild(left);
    stage.window.AddChild(right);
    stage.pass();
    // These stop the test if a view was not drawn, before its first entry is read.
    ASSERT_EQ(left->asked.size(), 1u);
    ASSERT_EQ(right->asked.size(), 1u);
    EXPECT_EQ(left->asked[0], left->Bounds());
    EXPECT_TRUE(stage.pass().empty()); // nothing asked, nothing drawn

    // Pixels changed behind the window's back show what a pass redraws.
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 40; x++)
            set_pixel(stage.screen, x, y, poke);
    }
    left->Invalidate(BRect(10, 10, 14, 14));
    right->Invalidate(BRect(0, 0, 3, 1)); // in the right view's own coordinates
    const std::vector<BRect> drawn = stage.pass();
    // The pass reports window coordinates, so the right view's (0,0,3,1) comes back moved by its
    // left edge, 20. Draw is handed the same area in the view's own coordinates, as the checks
    // below expect.
    EXPECT_EQ(drawn, (std::vector<BRect> { BRect(10, 10, 14, 14), BRect(20, 0, 23, 1) }));
    ASSERT_EQ(left->asked.size(), 2u);
    EXPECT_EQ(left->asked[1], BRect(10, 10, 14, 14));
    ASSERT_EQ(right->asked.size(), 2u);
    EXPECT_EQ(right->asked[1], BRect(0, 0, 3, 1));
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 40; x++) {
            const bool in_left = x >= 10 && x <= 14 && y >= 10 && y <= 14;
            const bool in_right = x >= 20 && x <= 23 && y <= 1;
            // Poke must survive everywhere else, although both views fill their whole bounds when
            // asked to draw.
            const rgb_color want = in_left ? left->HighColor() : in_right ? right->HighColor() : poke;
            ASSERT_EQ(stage.screen.PixelAt(x, y), want) << x << "," << y;
        }
    }
}

TEST(WindowDrawing, AViewColourIsPaintedBeforeTheViewDraws)
{
    WindowStage stage(10, 10);
    // A plain BView draws nothing itself, so its colour can only come from the background
    // painting.
    auto* view = new BView(BRect(2, 2, 5, 5), "plain", B_FOLLOW_NONE, B_WILL_DRAW);
    view->SetViewColor(rgb_color { 1, 2, 3, 255 });
    stage.window.AddChild(view);
    stage.pass();
    EXPECT_EQ(stage.screen.PixelAt(3, 3), (rgb_color { 1, 2, 3, 255 }));
    EXPECT_EQ(stage.screen.PixelAt(6, 6), ui_color(B_PANEL_BACKGROUND_COLOR));
    // A view added to a window that is shown is drawn on the next pass.
    auto* late = new BView(BRect(7, 7, 8, 8), "late", B_FOLLOW_NONE, B_WILL_DRAW);
    late->SetViewColor(black);
    stage.window.AddChild(late);
    // Nothing calls Invalidate here: adding the view is enough to have its frame drawn, and the
    // rest of the window is left alone.
    EXPECT_EQ(stage.pass(), (std::vector<BRect> { BRect(7, 7, 8, 8) }));
    EXPECT_EQ(stage.screen.PixelAt(8, 8), black);
}

class DrawingCalls : public testing::TestWithParam<color_space> {};

// Lines and rectangles, in every format, as a picture: 'H' the high colour.
TEST_P(DrawingCalls, LinesAndRectanglesTouchTheirPixels)
{
    emulation::Display display(8, 6, GetParam());
    const emulation::FrameBuffer& screen = display.Pixels();
    BView view(BRect(0, 0, 7, 5), "v", B_FOLLOW_ALL, B_WILL_DRAW);
    // Attaching gives the view a surface to draw on without a window; attaching to null afterwards
    // detaches it.
    emulation::attach(&view, &display);
    view.SetHighColor(high);
    view.StrokeRect(BRect(0, 0, 3, 3));
    view.StrokeLine(BPoint(4, 1), BPoint(7, 4));
    view.MovePenTo(0, 5);
    // The one-point form draws from the pen, here (0,5), and moves the pen to the line's end. Both
    // ends are included, hence three pixels in the bottom row.
    view.StrokeLine(BPoint(2, 5));
    EXPECT_EQ(view.PenLocation(), BPoint(2, 5));
    emulation::attach(&view, nullptr);

    const rgb_color h = shown(GetParam(), high);
    std::string picture;
    for (int32 y = 0; y < 6; y++) {
        for (int32 x = 0; x < 8; x++) {
            const rgb_color c = screen.PixelAt(x, y);
            // A '?' is neither colour, so a wrongly stored or blended pixel shows up in the
            // picture too.
            picture += c == h ? 'H' : c == black ? '.' : '?';
        }
        picture += '\n';
    }
    EXPECT_EQ(picture,
        "HHHH....\n"
        "H..HH...\n"
        "H..H.H..\n"
        "HHHH..H.\n"
        ".......H\n"
        "HHH.....\n");
}

// Text in the high colour, clipped to the view, in every format.
TEST_P(DrawingCalls, StringsDrawInsideTheView)
{
    emulation::Display display(60, 20, GetParam());
    const emulation::FrameBuffer& screen = display.Pixels();
    BView root(BRect(0, 0, 59, 19), "root", B_FOLLOW_ALL, B_WILL_DRAW);
    auto* view = new BView(BRect(10, 2, 29, 17), "text", B_FOLLOW_NONE, B_WILL_DRAW);
    root.AddChild(view);
    emulation::attach(&root, &display);
    view->SetHighColor(rgb_color { 255, 255, 255, 255 });
    // Starts 3 pixels left of the view, at screen x 7, so the clip has to cut the first letter's
    // side. The pen still moves by the full width of the string, as if nothing had been cut.
    view->DrawString("Hello", BPoint(-3, 12));
    EXPECT_EQ(view->PenLocation(), BPoint(-3 + view->StringWidth("Hello"), 12));
    emulation::attach(&root, nullptr);

    int32 inside = 0;
    int32 full = 0;
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 60; x++) {
            const rgb_color c = screen.PixelAt(x, y);
            const bool lit = c != black;
            const bool in_view = x >= 10 && x <= 29 && y >= 2 && y <= 17;
            EXPECT_FALSE(lit && !in_view) << x << "," << y;
            // Counts lit pixels wherever they are; the check above is what ties them to the view.
            // The totals at the end keep a blank screen from passing.
            inside += lit;
            full += c == shown(GetParam(), rgb_color { 255, 255, 255, 255 });
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_GT(full, 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawingCalls, testing::Values(B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15),
    NamedByFormat());

// A parent's background is not painted under its children: a transparent
// child, such as a saver's preview, keeps what was drawn into it.
TEST(WindowDrawing, BackgroundsStopAtChildren)
{
    WindowStage stage(12, 6);
    auto* preview = new BView(BRect(2, 1, 5, 4), "preview", B_FOLLOW_NONE, B_WILL_DRAW);
    preview->SetViewColor(B_TRANSPARENT_COLOR);
    stage.window.AddChild(preview);
    stage.pass();
    preview->SetHighColor(poke);
    preview->FillRect(preview->Bounds());
    // Column 8 lies outside the preview. Blackening it proves that the next pass repaints the
    // background; otherwise a pass that did nothing would leave the expected picture.
    for (int32 y = 0; y < 6; y++)
        set_pixel(stage.screen, 8, y, black);
    // Asks for the parent's whole area, the part under the preview included, so the poke colour
    // survives only if the background leaves the child out.
    preview->Parent()->Invalidate();
    stage.pass();
    const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    for (int32 y = 0; y < 6; y++) {
        for (int32 x = 0; x < 12; x++) {
            const bool in_preview = x >= 2 && x <= 5 && y >= 1 && y <= 4;
            ASSERT_EQ(stage.screen.PixelAt(x, y), in_preview ? poke : panel) << x << "," << y;
        }
    }
}
