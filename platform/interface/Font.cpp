#include "Font.h"

#include <cstring>

namespace {

constexpr float default_size = 12.0f;

// Metrics per point of size. Chosen as binary fractions so that layouts built
// from them stay exact in float arithmetic.
constexpr float ascent_per_point = 0.75f;
constexpr float descent_per_point = 0.25f;
constexpr float leading_per_point = 0.125f;
constexpr float advance_per_point = 0.5f;

const BFont plain_font(default_size);
const BFont bold_font(default_size);

} // namespace

const BFont* be_plain_font = &plain_font;
const BFont* be_bold_font = &bold_font;

BFont::BFont() : fSize(default_size) {}

BFont::BFont(float size) : fSize(size) {}

void BFont::GetHeight(font_height* height) const
{
    height->ascent = fSize * ascent_per_point;
    height->descent = fSize * descent_per_point;
    height->leading = fSize * leading_per_point;
}

float BFont::StringWidth(const char* string) const
{
    if (string == nullptr)
        return 0;
    return static_cast<float>(std::strlen(string)) * fSize * advance_per_point;
}
