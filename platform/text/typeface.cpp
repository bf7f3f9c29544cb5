/*
 * Measures and renders text in two faces through FreeType. Typeface is a thin handle to a Face,
 * which owns the FreeType objects, one cache of advances and one of glyphs. Advance, Width and
 * Render take the Face's mutex, then fill the caches on demand. If loading fails the face pointer
 * stays null, and the public methods answer with fixed metrics and an empty glyph instead of
 * calling FreeType.
 */
#include "typeface.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <ft2build.h>
#include FT_DRIVER_H

#include "../emulation/utf8.h"
#include "free_type.h"

namespace fonts {

namespace {

constexpr const char* plain_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* bold_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr char32_t replacement = 0xfffd;

// Without the font file: metrics per pixel of size, binary fractions, so that
// layouts stay exact; an advance of half the size.
constexpr float fallback_ascent = 0.75f;
constexpr float fallback_descent = 0.25f;
constexpr float fallback_leading = 0.125f;
constexpr double fallback_advance = 0.5;

// FreeType sizes are 26.6 fixed point.
FT_F26Dot6 to_26_6(float size) { return static_cast<FT_F26Dot6>(std::lround(double(size) * 64)); }

} // namespace

// One face and what it has rendered; every use holds the mutex, as a
// FreeType face serves one thread at a time.
struct Typeface::Face {
    std::mutex mutex;
    const FreeType* ft = free_type();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double units_per_em = 1;
    std::map<char32_t, FT_Fixed> advances; // in font units
    // Keyed by size in 1/64 pixel and character. Entries are never removed, which lets Render hand
    // out references.
    std::map<std::pair<FT_F26Dot6, char32_t>, std::unique_ptr<Glyph>> glyphs;
    Glyph empty;

    explicit Face(const char* path)
    {
        // Leaves library and face null, so the destructor never calls through the null ft.
        if (ft == nullptr)
            return;
        if (ft->Init_FreeType(&library) != 0) {
            library = nullptr;
            std::fprintf(stderr, "moteswarm: warning: FreeType did not start; text is not drawn\n");
            return;
        }
        // The classic interpreter snaps stems to whole pixels in both
        // directions: crisp text at the small sizes of a settings panel.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
        ft->Property_Set(library, "truetype", "interpreter-version", &interpreter);
        if (ft->New_Face(library, path, 0, &face) != 0) {
            face = nullptr;
            std::fprintf(stderr,
                "moteswarm: warning: cannot load the font %s (package fonts-dejavu-core); "
                "text is not drawn\n",
                path);
            return;
        }
        units_per_em = face->units_per_EM;
    }
    ~Face()
    {
        // The face goes first, since Done_FreeType also destroys the faces still open in its
        // library.
        if (face != nullptr)
            ft->Done_Face(face);
        if (library != nullptr)
            ft->Done_FreeType(library);
    }

    // Index 0 means that the font lacks the character; U+FFFD stands in, and if that is missing
    // too, the font's own missing-glyph shape.
    FT_UInt index(char32_t c) const
    {
        const FT_UInt i = ft->Get_Char_Index(face, c);
        return i != 0 ? i : ft->Get_Char_Index(face, replacement);
    }

    // Callers hold the mutex.
    FT_Fixed advance_units(char32_t c)
    {
        auto found = advances.find(c);
        if (found != advances.end())
            return found->second;
        FT_Fixed units = 0;
        // Unscaled advances do not depend on the size last set on the face, so one cached value
        // per character serves all sizes. A failure is cached as 0.
        if (ft->Get_Advance(face, index(c), FT_LOAD_NO_SCALE, &units) != 0)
            units = 0;
        advances.emplace(c, units);
        return units;
    }

    std::unique_ptr<Glyph> render(char32_t c, FT_F26Dot6 size)
    {
        auto glyph = std::make_unique<Glyph>();
        // At 72 dots per inch a point is a pixel, so size is the em height in 1/64 pixels; the
        // width of 0 means the same as the height. On failure the glyph stays blank, with zero
        // width and height.
        if (ft->Set_Char_Size(face, 0, size, 72, 72) != 0
            || ft->Load_Glyph(face, index(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            return glyph;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return glyph;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = static_cast<int32>(bitmap.width);
        glyph->height = static_cast<int32>(bitmap.rows);
        glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->height));
        for (int32 y = 0; y < glyph->height; y++) {
            // Rows in FreeType's bitmap lie pitch bytes apart, which may be more than the width;
            // the copy packs them tightly, as blend_glyph expects.
            const uint8* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
            std::copy(row, row + glyph->width, glyph->coverage.begin() + ptrdiff_t(y) * glyph->width);
        }
        return glyph;
    }
};

Typeface& Typeface::Get(Style style)
{
    // Made on first use and kept to the end of the program.
    static Face plain(plain_path);
    // The first call for either style loads both fonts.
    static Face bold(bold_path);
    static Typeface plain_face(&plain);
    static Typeface bold_face(&bold);
    return style == Style::bold ? bold_face : plain_face;
}

bool Typeface::IsLoaded() const { return fFace->face != nullptr; }

LineMetrics Typeface::Metrics(float size) const
{
    if (!IsLoaded())
        return LineMetrics { size * fallback_ascent, size * fallback_descent, size * fallback_leading };
    const FT_Face f = fFace->face;
    const double scale = double(size) / fFace->units_per_em;
    const double ascent = f->ascender * scale;
    // FreeType's descender is negative below the baseline, hence the sign. For example, 1000 units
    // per em, ascender 800, descender -200 and height 1100 at size 10 give ascent 8, descent 2 and
    // gap 1.
    const double descent = -f->descender * scale;
    const double gap = std::max(0.0, (f->height - f->ascender + f->descender) * scale);
    return LineMetrics { float(ascent), float(descent), float(gap) };
}

double Typeface::Advance(char32_t character, float size) const
{
    if (!IsLoaded())
        return size * fallback_advance;
    std::lock_guard lock(fFace->mutex);
    return double(fFace->advance_units(character)) * size / fFace->units_per_em;
}

float Typeface::Width(std::string_view utf8, float size) const
{
    const std::vector<char32_t> characters = decode_utf8(utf8);
    if (!IsLoaded())
        return static_cast<float>(double(characters.size()) * size * fallback_advance);
    std::lock_guard lock(fFace->mutex);
    int64 units = 0;
    // Whole font units are summed and scaled once at the end, so rounding does not build up along
    // the string.
    for (char32_t c : characters)
        units += fFace->advance_units(c);
    return static_cast<float>(double(units) * size / fFace->units_per_em);
}

const Glyph& Typeface::Render(char32_t character, float size) const
{
    // Written as a negation so that a NaN size is turned away as well as zero and negative ones.
    if (!IsLoaded() || !(size > 0))
        return fFace->empty;
    std::lock_guard lock(fFace->mutex);
    // Sizes that round to the same 1/64 pixel share a glyph: 12 and 12.001 both become 768.
    // Rendering uses the rounded size too, so the result does not depend on which came first.
    const auto key = std::make_pair(to_26_6(size), character);
    auto found = fFace->glyphs.find(key);
    // The lock covers both lookup and rendering, because render() sets the size on the shared
    // face. Blank glyphs from failed renders are kept too and not tried again.
    if (found == fFace->glyphs.end())
        found = fFace->glyphs.emplace(key, fFace->render(character, key.first)).first;
    return *found->second;
}

std::vector<char32_t> decode_utf8(std::string_view s)
{
    std::vector<char32_t> out;
    // Each pass consumes at least one byte, so the byte count bounds the number of characters.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = replacement;
        const size_t length = emulation::decode_utf8_at(s, i, &c);
        out.push_back(length != 0 ? c : replacement);
        // A length of 0 marks a malformed sequence; stepping over one byte keeps the loop moving
        // and resumes decoding at the next.
        i += length != 0 ? length : 1;
    }
    return out;
}

} // namespace fonts
