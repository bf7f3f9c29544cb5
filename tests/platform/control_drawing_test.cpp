/*
 * Draws controls in a small window and checks the pixels on the screen. A test adds its controls
 * to a WindowStage, calls pass(), turns the frames the controls report into pixel boxes with
 * pixels_of(), and counts colours inside or outside them with count() and marks(). Expected
 * colours go through shown() for the screen's format where a test runs in several formats. Lines
 * and borders are checked by exact position or count, text only by a minimum of ink and by where
 * it lies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Slider.h>
#include <StringView.h>

#include "format_names.h"
#include "window_stage.h"

namespace {

// Both edges belong to the box, so one from 2 to 61 is 60 pixels wide.
struct Box {
    int32 left, top, right, bottom;
    bool contains(int32 x, int32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Carries a rectangle from the view's own coordinates up through its parents and rounds it to
// whole pixels. The walk stops at the outermost view, which is not converted itself, so the result
// is in that view's coordinates; the tests use them as screen positions.
Box pixels_of(const BView* view, BRect r)
{
    r = view->ConvertToParent(r);
    for (const BView* v = view->Parent(); v != nullptr && v->Parent() != nullptr; v = v->Parent())
        r = v->ConvertToParent(r);
    // Rounds to the nearest pixel with halves going up: 2.5 becomes 3 and -2.5 becomes -2. A plain
    // cast would cut towards zero.
    auto n = [](float f) { return static_cast<int32>(std::floor(f + 0.5f)); };
    return Box { n(r.left), n(r.top), n(r.right), n(r.bottom) };
}

// Pixels of `color` inside (or, with inside false, outside) a box.
int32 count(const emulation::FrameBuffer& s, const Box& box, rgb_color color, bool inside = true)
{
    // A format with fewer bits per channel stores a rounded colour, so the wanted one is converted
    // the same way before the two are compared for equality.
    const rgb_color want = shown(s.Format(), color);
    int32 n = 0;
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++)
            n += box.contains(x, y) == inside && s.PixelAt(x, y) == want;
    }
    return n;
}

// Pixels that are not the panel's colour, inside or outside a box.
int32 marks(const emulation::FrameBuffer& s, const Box& box, bool inside)
{
    // Anything that differs from the panel counts as a mark, so stray drawing is found whatever
    // its colour.
    const rgb_color panel = shown(s.Format(), ui_color(B_PANEL_BACKGROUND_COLOR));
    int32 n = 0;
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++)
            n += box.contains(x, y) == inside && s.PixelAt(x, y) != panel;
    }
    return n;
}

class SliderLooks : public testing::TestWithParam<color_space> {};

} // namespace

// The thumb's border stands at the position's place on the bar; the bar is
// filled up to it.
TEST_P(SliderLooks, ThumbStandsAtThePosition)
{
    // Both ends of the bar and a place between them.
    for (const float position : { 0.0f, 0.3f, 1.0f }) {
        WindowStage stage(64, 48, GetParam());
        auto* slider = new BSlider(BRect(2, 2, 61, 3), "s", "", nullptr, 0, 10);
        slider->SetPosition(position);
        stage.window.AddChild(slider);
        stage.pass();

        const Box bar = pixels_of(slider, slider->BarFrame());
        // For a bar from 7 to 56, position 0.3 gives 0.3 * 49 = 14.7, rounded to 15, so the centre
        // is 22 and the thumb must span 17 to 27.
        const int32 centre = bar.left + static_cast<int32>(std::floor(position * float(bar.right - bar.left) + 0.5f));
        const Box thumb = pixels_of(slider, slider->ThumbFrame());
        EXPECT_EQ(thumb.left, centre - 5) << position;
        EXPECT_EQ(thumb.right, centre + 5) << position;
        const int32 row = (thumb.top + thumb.bottom) / 2;
        const rgb_color border = shown(GetParam(), ui_color(B_SHADOW_COLOR));
        EXPECT_EQ(stage.screen.PixelAt(thumb.left, row), border) << position;
        EXPECT_EQ(stage.screen.PixelAt(thumb.right, row), border) << position;
        EXPECT_EQ(stage.screen.PixelAt(centre - 2, row), shown(GetParam(), ui_color(B_SHINE_COLOR)));

        const int32 bar_row = (bar.top + bar.bottom) / 2;
        const rgb_color fill = shown(GetParam(), ui_color(B_CONTROL_HIGHLIGHT_COLOR));
        const rgb_color empty = shown(GetParam(), ui_color(B_CONTROL_BACKGROUND_COLOR));
        // The sample one pixel left of the thumb must lie past the bar's first column. At position
        // 0 the thumb covers the bar's left end, and there is no fill to look at.
        if (thumb.left > bar.left + 1) {
            EXPECT_EQ(stage.screen.PixelAt(thumb.left - 1, bar_row), fill) << position;
        }
        // The same at the other end: at position 1 no empty bar is left to the right of the thumb.
        if (thumb.right < bar.right - 1) {
            EXPECT_EQ(stage.screen.PixelAt(thumb.right + 1, bar_row), empty) << position;
        }
        EXPECT_EQ(marks(stage.screen, pixels_of(slider, slider->Bounds()), false), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SliderLooks, testing::Values(B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15),
    NamedByFormat());

TEST(SliderLooks, LabelsAndHashMarksLieInTheirRows)
{
    WindowStage stage(120, 64);
    // The rectangle is only two rows high. The boxes checked below come from the slider after the
    // pass, not from these numbers.
    auto* slider = new BSlider(BRect(0, 0, 119, 1), "s", "Size", nullptr, 0, 10);
    slider->SetLimitLabels("Few", "Many");
    slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
    slider->SetHashMarkCount(5);
    stage.window.AddChild(slider);
    stage.pass();

    font_height fh;
    slider->GetFontHeight(&fh);
    const BRect bounds = slider->Bounds();
    // The label is looked for at the slider's top left corner, in a box as wide as the text and
    // one line of the font high.
    const Box label = pixels_of(slider, BRect(0, 0, slider->StringWidth("Size"), fh.ascent + fh.descent));
    EXPECT_GT(count(stage.screen, label, ui_color(B_CONTROL_TEXT_COLOR)), 10);
    const Box marks_row = pixels_of(slider, slider->HashMarksFrame());
    // These are the bottom five rows of the hash marks' frame. Five marks must put 20 shadow
    // pixels there, four for each.
    const Box below_bar { marks_row.left, marks_row.bottom - 4, marks_row.right, marks_row.bottom };
    EXPECT_EQ(count(stage.screen, below_bar, ui_color(B_SHADOW_COLOR)), 5 * 4);
    // The limit labels start one row below the hash marks, the first at the left edge and the
    // second ending at the right edge.
    const float limits_top = slider->HashMarksFrame().bottom + 1;
    const Box few = pixels_of(slider, BRect(0, limits_top, slider->StringWidth("Few"), bounds.bottom));
    const Box many = pixels_of(slider,
        BRect(bounds.right - slider->StringWidth("Many"), limits_top, bounds.right, bounds.bottom));
    EXPECT_GT(count(stage.screen, few, ui_color(B_CONTROL_TEXT_COLOR)), 5);
    EXPECT_GT(count(stage.screen, many, ui_color(B_CONTROL_TEXT_COLOR)), 5);
    EXPECT_EQ(marks(stage.screen, pixels_of(slider, bounds), false), 0);
}

TEST(CheckBoxLooks, MarkOnlyWhenTicked)
{
    // Both values are needed: a mark drawn in every state would pass the ticked case alone, and
    // one never drawn the other.
    for (const int32 value : { B_CONTROL_OFF, B_CONTROL_ON }) {
        WindowStage stage(80, 20);
        auto* box = new BCheckBox(BRect(1, 1, 70, 2), "b", "Blend", nullptr);
        box->SetValue(value);
        stage.window.AddChild(box);
        stage.pass();
        const Box square = pixels_of(box, box->BoxFrame());
        EXPECT_EQ(count(stage.screen, square, ui_color(B_CONTROL_MARK_COLOR)) > 0, value == B_CONTROL_ON);
        // The outline of a square of 12 by 12 pixels: 144 less the 100 inside is 44, or four sides
        // of 11 with each corner counted once.
        EXPECT_EQ(count(stage.screen, square, ui_color(B_SHADOW_COLOR)), 4 * 11);
        // The label to the right of the box, and nothing outside the control.
        const Box label { square.right + 1, 0, 79, 19 };
        // The box and its mark lie left of this area, so what is counted here is the label's text.
        EXPECT_GT(count(stage.screen, label, ui_color(B_CONTROL_TEXT_COLOR)), 10);
        EXPECT_EQ(marks(stage.screen, pixels_of(box, box->Bounds()), false), 0);
    }
}

TEST(StringViewLooks, TextInsideItsFrameByItsAlignment)
{
    for (const alignment align : { B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT }) {
        WindowStage stage(100, 24);
        auto* text = new BStringView(BRect(4, 4, 95, 19), "t", "Moteswarm");
        text->SetAlignment(align);
        stage.window.AddChild(text);
        stage.pass();
        const Box frame = pixels_of(text, text->Bounds());
        // Asking for some ink inside keeps an empty picture from passing the check for none
        // outside.
        EXPECT_GT(marks(stage.screen, frame, true), 20);
        EXPECT_EQ(marks(stage.screen, frame, false), 0);

        // Which third of the frame the ink sits in.
        int32 leftmost = 100;
        // Both start values lie off the screen, on the far side, so the first ink pixel found
        // replaces them.
        int32 rightmost = -1;
        const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
        for (int32 y = 0; y < 24; y++) {
            for (int32 x = 0; x < 100; x++) {
                if (stage.screen.PixelAt(x, y) != panel) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        // The frame runs from 4 to 95, a width of 91 as BRect counts it. Text 51 wide would start
        // at 4 when aligned left, at 4 + 20 = 24 in the centre and at 44 on the right.
        const float width = text->StringWidth("Moteswarm");
        const float expected_left = align == B_ALIGN_LEFT ? 4
            : align == B_ALIGN_CENTER                     ? 4 + std::floor((91 - width) / 2)
                                                          : 4 + 91 - width;
        // Ink starts within a pixel or two of the pen and ends short of the
        // last advance by the last glyph's side bearing.
        EXPECT_NEAR(leftmost, expected_left, 2) << align;
        EXPECT_LE(rightmost, expected_left + width) << align;
        EXPECT_GE(rightmost, expected_left + width - 4) << align;
    }
}

// The control that has the focus, and only that one, shows it.
TEST(ControlLooks, TheFocusedControlShowsIt)
{
    WindowStage stage(120, 80);
    auto* slider = new BSlider(BRect(0, 0, 119, 1), "s", "Size", nullptr, 0, 10);
    // The check box starts at row 50 to stay clear of the slider. If their bounds overlapped,
    // focus pixels of one would be counted for the other.
    auto* box = new BCheckBox(BRect(0, 50, 119, 51), "b", "Blend", nullptr);
    stage.window.AddChild(slider);
    stage.window.AddChild(box);
    stage.pass();
    const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
    const Box everywhere { 0, 0, 119, 79 };
    // Nothing has the focus at first, so the first tab goes to the slider and the second to the
    // check box, in the order they were added.
    EXPECT_EQ(count(stage.screen, everywhere, focus), 0);

    // No pass() follows the key, so the checks rely on key() leaving the screen redrawn.
    stage.key("\t");
    const Box slider_box = pixels_of(slider, slider->Bounds());
    const Box box_box = pixels_of(box, box->Bounds());
    EXPECT_GT(count(stage.screen, slider_box, focus), 5);
    EXPECT_EQ(count(stage.screen, box_box, focus), 0);

    stage.key("\t");
    // The slider must also lose its focus colour, which takes a redraw of the control left behind
    // as well as of the new one.
    EXPECT_EQ(count(stage.screen, slider_box, focus), 0);
    EXPECT_GT(count(stage.screen, box_box, focus), 5);
}
