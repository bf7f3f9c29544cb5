/*
 * Checks font metrics, string widths, UTF-8 decoding and the pixels that text leaves behind. The
 * measuring tests compare the shared plain and bold fonts with figures worked out from the
 * typeface's design units. The drawing tests run once per pixel format: each draws a short string
 * at 12 px into a fresh small frame buffer and reads the pixels back, looking at where the glyphs
 * lie, what the clip cuts away and how edge pixels mix with the colour beneath.
 */
#include <gtest/gtest.h>

#include <string>

#include <Font.h>

#include "emulation/frame_buffer.h"
#include "emulation/painter.h"
#include "format_names.h"
#include "text/text_painter.h"

using emulation::FrameBuffer;

namespace {

constexpr rgb_color white { 255, 255, 255, 255 };
constexpr rgb_color black { 0, 0, 0, 255 };

bool lit(const FrameBuffer& s, int32 x, int32 y)
{
    const rgb_color c = s.PixelAt(x, y);
    return c.red != 0 || c.green != 0 || c.blue != 0;
}

// The smallest rectangle of the pixels that are not black; invalid when none.
clipping_rect lit_box(const FrameBuffer& s)
{
    // Starts inside out, so that the first lit pixel sets all four edges. With nothing lit, a 20 x
    // 16 buffer gives (20,16,-1,-1), whose left is past its right.
    clipping_rect box { s.Width(), s.Height(), -1, -1 };
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++) {
            if (lit(s, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

} // namespace

TEST(Font, MetricsAreDejaVuSansScaledLinearly)
{
    ASSERT_TRUE(fonts::Typeface::Get(fonts::Style::plain).IsLoaded());
    font_height fh;
    be_plain_font->GetHeight(&fh);
    // DejaVu Sans: ascender 1901, descender -483, no line gap, 2048 units per em.
    EXPECT_EQ(fh.ascent, 12 * 1901 / 2048.0f);
    // The font's negative descender is reported as a positive distance: 5796 / 2048 = 2.830078125.
    // Dividing by a power of two loses nothing here, so the floats can be compared for equality.
    EXPECT_EQ(fh.descent, 12 * 483 / 2048.0f);
    EXPECT_EQ(fh.leading, 0.0f);

    BFont big(be_plain_font);
    big.SetSize(24);
    font_height bh;
    big.GetHeight(&bh);
    EXPECT_EQ(bh.ascent, 2 * fh.ascent);
    EXPECT_EQ(big.StringWidth("Trail Length"), 2 * be_plain_font->StringWidth("Trail Length"));
}

TEST(Font, WidthsAreTheCharactersAdvances)
{
    const BFont& f = *be_plain_font;
    EXPECT_EQ(f.StringWidth(""), 0.0f);
    EXPECT_EQ(f.StringWidth(nullptr), 0.0f);
    // Holds because a width is the plain sum of its advances; kerning between the 'w' and the 'e'
    // would break it.
    EXPECT_EQ(f.StringWidth("Fewer"), f.StringWidth("Few") + f.StringWidth("er"));
    EXPECT_LT(f.StringWidth("iiii"), f.StringWidth("WWWW"));
    EXPECT_GT(be_bold_font->StringWidth("More"), f.StringWidth("More"));
    EXPECT_EQ(be_bold_font->Size(), f.Size());
    EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
    // DejaVu Sans advances: 'W' 2025 units, 'i' 569.
    EXPECT_EQ(f.StringWidth("W"), 12 * 2025 / 2048.0f);
    EXPECT_EQ(f.StringWidth("i"), 12 * 569 / 2048.0f);
}

TEST(Text, DecodesUtf8AndReplacesMalformedBytes)
{
    struct Case {
        std::string in;
        std::u32string out;
    };
    // A malformed sequence gives one U+FFFD for each of its bytes, not one for the whole: the
    // surrogate's three bytes give three. Decoding resumes at the next byte, so the 'z' after a
    // stray byte survives.
    const Case cases[] = {
        { "Ab", U"Ab" }, { "\xc3\xa9t\xc3\xa9", U"\u00e9t\u00e9" }, { "\xe2\x80\x94", U"\u2014" },
        { "\xf0\x9f\x98\x80", U"\U0001F600" }, { "a\xffz", U"a\ufffdz" }, { "\xe2\x80", U"\ufffd\ufffd" }, // cut short
        { "\x80", U"\ufffd" }, { "\xc0\xaf", U"\ufffd\ufffd" }, // an overlong '/'
        { "\xed\xa0\x80", U"\ufffd\ufffd\ufffd" },              // a surrogate
    };
    for (const Case& c : cases) {
        const std::vector<char32_t> got = fonts::decode_utf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out) << c.in;
    }
}

class TextFormats : public testing::TestWithParam<color_space> {};

// A capital I at 12 px: a stem of full coverage, exactly the colour, from the
// cap height down to the baseline row; nothing outside the clip.
TEST_P(TextFormats, GlyphsLieOnTheBaselineInTheirColour)
{
    FrameBuffer screen(20, 16, GetParam(), 0);
    // The pen starts at x 2 with the baseline on row 12. The call returns where the pen ends, with
    // the fraction of the advance kept.
    const double pen = fonts::draw_string(screen, clipping_rect { 0, 0, 19, 15 }, fonts::Style::plain, 12, 2, 12, "I",
        white);
    EXPECT_DOUBLE_EQ(pen, 2 + double(be_plain_font->StringWidth("I")));

    const clipping_rect box = lit_box(screen);
    EXPECT_EQ(box.bottom, 12);  // the baseline row
    EXPECT_EQ(box.top, 12 - 8); // 9 rows: DejaVu Sans caps at 12 px, hinted
    EXPECT_GE(box.left, 2);
    EXPECT_LE(box.right, 5);
    int32 full = 0;
    // Row 8 is midway between the top row 4 and the baseline row 12, so it crosses the stem well
    // away from its ends.
    for (int32 x = box.left; x <= box.right; x++)
        full += screen.PixelAt(x, 8) == white;
    EXPECT_GE(full, 1);
}

TEST_P(TextFormats, ClipKeepsEveryPixelInside)
{
    FrameBuffer whole(40, 16, GetParam(), 0);
    FrameBuffer clipped(40, 16, GetParam(), 0);
    const clipping_rect clip { 6, 5, 20, 9 };
    fonts::draw_string(whole, clipping_rect { 0, 0, 39, 15 }, fonts::Style::bold, 12, 1, 12, "Moo", white);
    fonts::draw_string(clipped, clip, fonts::Style::bold, 12, 1, 12, "Moo", white);
    int32 inside = 0;
    for (int32 y = 0; y < 16; y++) {
        for (int32 x = 0; x < 40; x++) {
            const bool in = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            EXPECT_EQ(clipped.PixelAt(x, y), in ? whole.PixelAt(x, y) : black) << x << "," << y;
            inside += in && lit(whole, x, y);
        }
    }
    // Without this, two buffers left black would pass every comparison above.
    EXPECT_GT(inside, 0);
}

// Curves are anti-aliased: an 'o' has pixels part way between the colours.
TEST_P(TextFormats, EdgesAreAntiAliased)
{
    FrameBuffer screen(16, 16, GetParam(), 0);
    fonts::draw_string(screen, clipping_rect { 0, 0, 15, 15 }, fonts::Style::plain, 12, 2, 12, "o",
        rgb_color { 255, 255, 255, 255 });
    int32 partial = 0;
    for (int32 y = 0; y < 16; y++) {
        for (int32 x = 0; x < 16; x++) {
            const rgb_color c = screen.PixelAt(x, y);
            // Green can stand for all the channels, as the text is white on black. The margins at
            // both ends keep nearly black and nearly white pixels out of the count.
            partial += c.green > 40 && c.green < 215;
        }
    }
    EXPECT_GT(partial, 2);
}

// Text on a background mixes with it, per channel.
TEST_P(TextFormats, CoverageMixesWithWhatIsThere)
{
    FrameBuffer screen(16, 16, GetParam(), 0);
    const rgb_color red { 255, 0, 0, 255 };
    emulation::Painter(screen).FillRect(clipping_rect { 0, 0, 15, 15 }, B_SOLID_HIGH, red, red, B_OP_COPY);
    fonts::draw_string(screen, clipping_rect { 0, 0, 15, 15 }, fonts::Style::plain, 12, 2, 12, "o",
        rgb_color { 0, 0, 255, 255 });
    int32 mixed = 0;
    for (int32 y = 0; y < 16; y++) {
        for (int32 x = 0; x < 16; x++) {
            const rgb_color c = screen.PixelAt(x, y);
            // Neither the red background nor the blue text holds any green, so no mix of them may.
            EXPECT_EQ(c.green, 0) << x << "," << y;
            // Plain background has no blue and full coverage leaves no red, so only a partly
            // covered pixel has both.
            mixed += c.red > 40 && c.blue > 40;
        }
    }
    EXPECT_GT(mixed, 2);
    EXPECT_EQ(screen.PixelAt(0, 0), red);
}

INSTANTIATE_TEST_SUITE_P(Formats, TextFormats, testing::Values(B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15),
    NamedByFormat());
