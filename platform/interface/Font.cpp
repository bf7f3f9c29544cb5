/*
 * Measures text by handing a font's size and face to a shared typeface, so a BFont itself is only
 * two plain values. The two global fonts are built here and reached through pointers.
 */
#include "Font.h"

#include "../text/typeface.h"

namespace {

constexpr float default_size = 12.0f;

const BFont plain_font(default_size);

BFont make_bold()
{
    BFont bold(default_size);
    bold.SetFace(B_BOLD_FACE);
    return bold;
}

const BFont bold_font = make_bold();

fonts::Typeface& typeface_of(uint16 face)
{
    // The whole value is compared, so bold combined with another bit, such as 0x0060, selects the
    // plain style.
    return fonts::Typeface::Get(face == B_BOLD_FACE ? fonts::Style::bold : fonts::Style::plain);
}

} // namespace

const BFont* be_plain_font = &plain_font;
const BFont* be_bold_font = &bold_font;

BFont::BFont() : fSize(default_size) {}

BFont::BFont(float size) : fSize(size) {}

// A null font yields a copy of the plain font.
BFont::BFont(const BFont* font) : BFont(font != nullptr ? *font : plain_font) {}

void BFont::GetHeight(font_height* height) const
{
    const fonts::LineMetrics m = typeface_of(fFace).Metrics(fSize);
    height->ascent = m.ascent;
    height->descent = m.descent;
    height->leading = m.leading;
}

float BFont::StringWidth(const char* string) const
{
    if (string == nullptr)
        return 0;
    return typeface_of(fFace).Width(string, fSize);
}
