/*
 * Draws through small BView hierarchies into an in-memory Display and compares the pixels with
 * pictures written as text, then checks attachment and ownership of child views. emulation::attach
 * ties a root view to a display, and a null display cuts the tie; fills made while there is no tie
 * leave the pixels alone. The fixture does this for a root view covering an 8 by 6 screen, and
 * tests add children to it or build their own roots. picture() reads the pixels back and rows()
 * builds the expected text in the same layout. Tests that attach a root of their own detach it
 * before they return.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>

#include <View.h>

#include "emulation/display.h"

using emulation::Display;

namespace {

// A fresh display is expected to read back as this colour, so cells no test has touched show as
// '.'.
constexpr rgb_color black { 0, 0, 0, 255 };
constexpr rgb_color high { 255, 0, 0, 255 };
constexpr rgb_color low { 0, 0, 255, 255 };
constexpr int32 screen_width = 8;
constexpr int32 screen_height = 6;

// The screen as text: '.' black, 'H' the high colour, 'L' the low one.
std::string picture(const Display& display)
{
    const emulation::FrameBuffer& s = display.Pixels();
    std::string out;
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++) {
            const rgb_color c = s.PixelAt(x, y);
            // A pixel of some other colour becomes '?', which no expected picture contains, so a
            // blended or misplaced colour fails the comparison.
            out += c == black ? '.' : c == high ? 'H' : c == low ? 'L' : '?';
        }
        out += '\n';
    }
    return out;
}

std::string rows(std::initializer_list<const char*> lines)
{
    // Ends each line with a newline just as picture() does, so a missing row or a short one makes
    // the strings differ.
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + '\n';
    return out;
}

// A view that counts its attachments and reports its deletion.
class ProbeView : public BView {
public:
    // Both pointers are borrowed and may be null. What they point to must outlive the view,
    // because the destructor and AttachedToWindow() write through them.
    ProbeView(BRect frame, bool* deleted = nullptr, std::string* log = nullptr, const char* name = "probe")
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fDeleted(deleted), fLog(log)
    {
    }
    ~ProbeView() override
    {
        // Reported through a pointer because the test reads the answer when the view no longer
        // exists.
        if (fDeleted != nullptr)
            *fDeleted = true;
    }
    void AttachedToWindow() override
    {
        attached++;
        // Appends the name and a space, so the log shows the order of attachment as well as the
        // count: "root child " means root came first.
        if (fLog != nullptr)
            *fLog += std::string(Name()) + " ";
    }

    int attached = 0;

private:
    bool* fDeleted;
    std::string* fLog;
};

// An 8 x 6 screen with a root view over all of it, high and low colours set.
class ViewDrawing : public testing::Test {
protected:
    ViewDrawing()
    {
        root.SetHighColor(high);
        root.SetLowColor(low);
        emulation::attach(&root, &screen);
    }
    // Runs before the members are destroyed, so the root lets go of the screen while both still
    // exist.
    ~ViewDrawing() override { emulation::attach(&root, nullptr); }

    // Declared before root and so destroyed after it.
    Display screen { screen_width, screen_height, B_RGB32 };
    // Edges are inclusive, hence the minus one: 0 to 7 covers 8 columns and 0 to 5 covers 6 rows.
    BView root { BRect(0, 0, screen_width - 1, screen_height - 1), "root", B_FOLLOW_ALL, B_WILL_DRAW };
};

} // namespace

TEST(BView, BoundsStartAtTheOrigin)
{
    // Bounds keep the differences of the edges, 50 - 10 = 40 and 65 - 20 = 45, which is one less
    // than the number of pixels covered.
    EXPECT_EQ(BView(BRect(10, 20, 50, 65), "v", B_FOLLOW_NONE, 0).Bounds(), BRect(0, 0, 40, 45));
    EXPECT_EQ(BView(BRect(0, 0, 1023, 767), "v", B_FOLLOW_NONE, 0).Bounds(), BRect(0, 0, 1023, 767));
    // Fractions cancel rather than being rounded: 10.5 - 0.5 = 10 and 3.5 - 1.5 = 2.
    EXPECT_EQ(BView(BRect(0.5f, 1.5f, 10.5f, 3.5f), "v", B_FOLLOW_NONE, 0).Bounds(), BRect(0, 0, 10, 2));
}

TEST_F(ViewDrawing, FillsBetweenTheEdgesBothIncluded)
{
    // Columns 1 to 3 and rows 1 to 2, so three by two pixels. The next fill has equal edges and
    // still covers one pixel.
    root.FillRect(BRect(1, 1, 3, 2));
    root.FillRect(BRect(5, 3, 5, 3), B_SOLID_LOW);
    EXPECT_EQ(picture(screen),
        rows({
            "........",
            ".HHH....",
            ".HHH....",
            ".....L..",
            "........",
            "........",
        }));
}

TEST_F(ViewDrawing, ClipsToTheViewAndTheScreen)
{
    // Columns -10 to 2 are cut to 0 to 2, and rows 4 to 100 to 4 to 5. The second fill is cut at
    // the top and right to columns 6 and 7 of row 0.
    root.FillRect(BRect(-10, 4, 2, 100), B_SOLID_LOW);
    root.FillRect(BRect(6, -3, 30, 0));
    EXPECT_EQ(picture(screen),
        rows({
            "......HH",
            "........",
            "........",
            "........",
            "LLL.....",
            "LLL.....",
        }));

    // A root bigger than the screen draws only what the screen holds.
    Display small(3, 2, B_RGB32);
    // The view claims 100 by 100 pixels on a 3 by 2 display, so here the display's size has to do
    // the clipping, not the view's bounds.
    BView big(BRect(0, 0, 99, 99), "big", B_FOLLOW_NONE, 0);
    big.SetHighColor(high);
    emulation::attach(&big, &small);
    big.FillRect(big.Bounds());
    EXPECT_EQ(picture(small), rows({ "HHH", "HHH" }));
    emulation::attach(&big, nullptr);
}

TEST_F(ViewDrawing, RoundsFractionalEdgesToTheNearestPixel)
{
    // Columns: 0.4 goes to 0 and 2.6 to 3. Rows: 0.6 goes to 1 and 2.4 to 2. Truncating would give
    // columns 0 to 2 and rows 0 to 2 instead.
    root.FillRect(BRect(0.4f, 0.6f, 2.6f, 2.4f));
    root.FillRect(BRect(5.2f, 3.7f, 6.3f, 4.4f), B_SOLID_LOW);
    EXPECT_EQ(picture(screen),
        rows({
            "........",
            "HHHH....",
            "HHHH....",
            "........",
            ".....LL.",
            "........",
        }));
}

// Edges no pixel centre lies between, a NaN edge, and edges far past the
// screen or infinite: nothing, nothing, and the screen's edge.
TEST_F(ViewDrawing, DrawsNothingForAnEmptyRectAndClampsFarEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        BRect rect;
        const char* row_2;
    };
    // The second case has its edges reversed by less than a pixel: 2.45 and 2.4 both round to 2,
    // so testing for emptiness after rounding would draw column 2. In the later cases 1e20, 3e9
    // and infinity do not fit in an int32, so they must be limited before they are converted.
    const Case cases[] = {
        { BRect(3, 2, 1, 2), "........" },
        { BRect(2.45f, 2, 2.4f, 2), "........" },
        { BRect(nan, 2, 3, 2), "........" },
        { BRect(1, 2, nan, 2), "........" },
        { BRect(-1e20f, 2, 1e20f, 2), "HHHHHHHH" },
        { BRect(-inf, 2, 2, inf), "HHH....." },
        { BRect(5, 2, 3e9f, 2), ".....HHH" },
    };
    for (const Case& c : cases) {
        // The cases share one screen, so it is painted black again first; otherwise pixels of an
        // earlier case would show up in a later one.
        root.SetHighColor(black);
        root.FillRect(root.Bounds());
        root.SetHighColor(high);
        root.FillRect(c.rect);
        // A row of the picture takes 8 characters and a newline, so row 2 starts at 2 * 9 = 18.
        EXPECT_EQ(picture(screen).substr(2 * (screen_width + 1), screen_width), c.row_2)
            << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom;
    }
}

TEST_F(ViewDrawing, AChildDrawsAtItsOffsetClippedToItself)
{
    BView* child = new BView(BRect(2, 1, 5, 3), "child", B_FOLLOW_NONE, 0);
    root.AddChild(child);
    child->SetHighColor(high);
    child->SetLowColor(low);
    // In the child's coordinates its bounds are 0 to 3 by 0 to 2. The oversized fill is cut to
    // that, then shifted by (2, 1) to columns 2 to 5 and rows 1 to 3.
    child->FillRect(BRect(-10, -10, 10, 10));
    // The child's own origin, which lands on screen pixel (2, 1).
    child->FillRect(BRect(0, 0, 0, 0), B_SOLID_LOW);
    EXPECT_EQ(picture(screen),
        rows({
            "........",
            "..LHHH..",
            "..HHHH..",
            "..HHHH..",
            "........",
            "........",
        }));
}

// A grandchild reaching past its parent, and a child past the root, draw
// only where every ancestor lies (a window's pass clips the same way: see
// WindowDrawing).
TEST_F(ViewDrawing, AChildIsClippedToEveryAncestor)
{
    BView* child = new BView(BRect(1, 1, 4, 3), "child", B_FOLLOW_NONE, 0);
    // Offsets add up: the grandchild starts at (1 + 2, 1 - 1) = (3, 0) on the screen and reaches
    // to (10, 2). The child covers columns 1 to 4 and rows 1 to 3, which leaves columns 3 to 4 and
    // rows 1 to 2.
    BView* grandchild = new BView(BRect(2, -1, 9, 1), "grandchild", B_FOLLOW_NONE, 0);
    BView* wide = new BView(BRect(6, 4, 20, 20), "wide", B_FOLLOW_NONE, 0);
    root.AddChild(child);
    root.AddChild(wide);
    child->AddChild(grandchild);
    grandchild->SetHighColor(high);
    grandchild->FillRect(grandchild->Bounds());
    wide->SetLowColor(low);
    wide->FillRect(wide->Bounds(), B_SOLID_LOW);
    EXPECT_EQ(picture(screen),
        rows({
            "........",
            "...HH...",
            "...HH...",
            "........",
            "......LL",
            "......LL",
        }));
}

TEST_F(ViewDrawing, DrawsWithTheModeAndColoursSet)
{
    root.SetHighColor(rgb_color { 10, 20, 30, 255 });
    root.SetLowColor(rgb_color { 40, 50, 60, 255 });
    EXPECT_EQ(root.HighColor(), (rgb_color { 10, 20, 30, 255 }));
    EXPECT_EQ(root.LowColor(), (rgb_color { 40, 50, 60, 255 }));

    root.SetHighColor(rgb_color { 200, 100, 50, 255 });
    root.FillRect(root.Bounds());
    root.SetDrawingMode(B_OP_BLEND);
    EXPECT_EQ(root.DrawingMode(), B_OP_BLEND);
    root.SetHighColor(rgb_color { 0, 255, 10, 255 });
    root.FillRect(BRect(0, 0, 0, 0));
    // The average of the old and the new colour, rounded down: (200 + 0) / 2 = 100, (100 + 255) /
    // 2 = 177 and (50 + 10) / 2 = 30.
    EXPECT_EQ(screen.Pixels().PixelAt(0, 0), (rgb_color { 100, 177, 30, 255 }));
    // The neighbour lies outside the blended rectangle and keeps the first fill. It then serves to
    // show that B_OP_COPY replaces a colour without mixing.
    EXPECT_EQ(screen.Pixels().PixelAt(1, 0), (rgb_color { 200, 100, 50, 255 }));

    root.SetDrawingMode(B_OP_COPY);
    root.FillRect(BRect(1, 0, 1, 0));
    EXPECT_EQ(screen.Pixels().PixelAt(1, 0), (rgb_color { 0, 255, 10, 255 }));
}

TEST(BView, DrawsNothingUnlessAttached)
{
    Display screen(4, 3, B_RGB32);
    BView root(BRect(0, 0, 3, 2), "root", B_FOLLOW_ALL, 0);
    BView* child = new BView(BRect(0, 0, 3, 2), "child", B_FOLLOW_NONE, 0);
    root.AddChild(child);
    root.SetHighColor(high);
    child->SetHighColor(high);
    const std::string blank = rows({ "....", "....", "...." });

    // Colours can be set and fills called before there is a display; the calls must simply have no
    // effect.
    root.FillRect(root.Bounds());
    child->FillRect(child->Bounds());
    EXPECT_EQ(picture(screen), blank);

    emulation::attach(&root, &screen);
    emulation::attach(&root, nullptr);
    // Detaching the root has to reach its children as well, or the child would go on drawing to a
    // display its root has left.
    EXPECT_FALSE(child->IsAttached());
    root.FillRect(root.Bounds());
    child->FillRect(child->Bounds());
    EXPECT_EQ(picture(screen), blank);

    // A view taken out of the hierarchy stops drawing too.
    emulation::attach(&root, &screen);
    root.RemoveChild(child);
    child->FillRect(child->Bounds());
    EXPECT_EQ(picture(screen), blank);
    // RemoveChild() hands the view back to the caller, so the root's destructor will not delete
    // it.
    delete child;
    emulation::attach(&root, nullptr);
}

TEST(BView, AttachingReachesEveryDescendantOnce)
{
    Display screen(4, 3, B_RGB32);
    std::string order;
    ProbeView root(BRect(0, 0, 3, 2), nullptr, &order, "root");
    auto* child = new ProbeView(BRect(0, 0, 1, 1), nullptr, &order, "child");
    auto* grandchild = new ProbeView(BRect(0, 0, 0, 0), nullptr, &order, "grandchild");
    child->AddChild(grandchild);
    root.AddChild(child);
    // The child already has a parent here, but that parent has no display, so no attachment has
    // been reported yet.
    EXPECT_EQ(child->attached, 0);

    emulation::attach(&root, &screen);
    // A parent hears of the attachment before its children do.
    EXPECT_EQ(order, "root child grandchild ");

    // Added to an attached view: the new subtree hears of it at once.
    auto* late = new ProbeView(BRect(0, 0, 0, 0), nullptr, &order, "late");
    auto* under_late = new ProbeView(BRect(0, 0, 0, 0), nullptr, &order, "under_late");
    late->AddChild(under_late);
    child->AddChild(late);
    EXPECT_EQ(order, "root child grandchild late under_late ");
    // Five views and five calls in total; with the order string above, that rules out a view being
    // told twice.
    EXPECT_EQ(root.attached + child->attached + grandchild->attached + late->attached + under_late->attached, 5);
    emulation::attach(&root, nullptr);
}

TEST(BView, DeletingAViewDeletesItsChildren)
{
    bool child_deleted = false;
    bool grandchild_deleted = false;
    bool removed_deleted = false;
    auto* root = new BView(BRect(0, 0, 9, 9), "root", B_FOLLOW_NONE, 0);
    auto* child = new ProbeView(BRect(0, 0, 4, 4), &child_deleted);
    child->AddChild(new ProbeView(BRect(0, 0, 1, 1), &grandchild_deleted));
    root->AddChild(child);
    auto* removed = new ProbeView(BRect(0, 0, 1, 1), &removed_deleted);
    root->AddChild(removed);
    EXPECT_TRUE(root->RemoveChild(removed));
    // The child, the grandchild and the removed view share the default name "probe". The lookup
    // must return the direct child, not the one below it and not the one taken out.
    EXPECT_EQ(root->FindView("probe"), child);

    delete root;
    EXPECT_TRUE(child_deleted);
    EXPECT_TRUE(grandchild_deleted);
    // A removed view is no longer its former parent's to delete, so the test does it.
    EXPECT_FALSE(removed_deleted);
    delete removed;
}

// A view keeps where it draws between calls: moving or resizing an ancestor,
// moving the view to another parent, new pixels for the display and tracking
// all take effect on the next call.
TEST_F(ViewDrawing, DrawsWhereTheViewIsNowAfterAnyChange)
{
    BView* parent = new BView(BRect(0, 0, 3, 2), "parent", B_FOLLOW_NONE, 0);
    BView* child = new BView(BRect(1, 1, 2, 2), "child", B_FOLLOW_NONE, 0);
    root.AddChild(parent);
    parent->AddChild(child);
    child->SetHighColor(high);
    child->FillRect(child->Bounds());
    // The child's frame within its parent is unchanged, so its fill moves from (1, 1) to (4 + 1, 2
    // + 1) = (5, 3).
    parent->MoveTo(4, 2);
    child->FillRect(child->Bounds());
    // A width of 1 means two columns, 4 and 5. The child spans columns 5 and 6, so the low fill
    // reaches column 5 alone and the high pixels in column 6 remain.
    parent->ResizeTo(1, 3);
    child->SetHighColor(low);
    child->FillRect(child->Bounds());
    EXPECT_EQ(picture(screen),
        rows({
            "........",
            ".HH.....",
            ".HH.....",
            ".....LH.",
            ".....LH.",
            "........",
        }));

    parent->RemoveChild(child);
    root.AddChild(child);
    // Against the root the child now covers columns 6 to 7 and rows 0 to 1, with no trace of the
    // old parent's offset or clip.
    child->MoveTo(6, 0);
    child->SetHighColor(high);
    child->FillRect(child->Bounds());
    EXPECT_EQ(screen.Pixels().PixelAt(7, 1), high);

    // Bigger pixels: the clip grows with them; tracked, the fill is marked.
    screen.SetPixels(emulation::FrameBuffer(10, 8, B_RGB32));
    // The root must grow as well: its old bounds end at column 7 and row 5 and would clip away a
    // child placed at (8, 6).
    root.ResizeTo(9, 7);
    child->MoveTo(8, 6);
    child->FillRect(child->Bounds());
    EXPECT_EQ(screen.Pixels().PixelAt(9, 7), high);
    screen.TrackDrawing(5, 4);
    // Empties the record of earlier drawing, so the next Take() reports just the fill that
    // follows.
    screen.Drawn()->Take();
    child->FillRect(child->Bounds());
    const std::vector<clipping_rect>& marked = screen.Drawn()->Take();
    ASSERT_EQ(marked.size(), 1u);
    // The fill starts at (8, 6), but the mark is expected to start at (5, 4), the two numbers
    // given to TrackDrawing(): a mark may cover more than was drawn.
    EXPECT_EQ(marked[0].left, 5);
    EXPECT_EQ(marked[0].top, 4);
}
