#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <SupportDefs.h>

namespace fonts {

// The two faces the kits draw with, DejaVu Sans and DejaVu Sans Bold.
enum class Style { plain, bold };

// Vertical metrics at a size, in pixels: the font's own design values scaled
// linearly, so that a layout built from them is the same at every run.
struct LineMetrics {
    float ascent;
    float descent; // below the baseline, positive
    float leading; // the font's line gap
};

// One glyph rendered at a size: 8-bit coverage, `width` x `height`, placed
// with its top-left pixel at (pen + left, baseline row + 1 - top).
struct Glyph {
    int32 left = 0;
    int32 top = 0;
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> coverage;
};

// A face loaded through FreeType, with the glyphs it has rendered kept for
// the next string. Safe to use from several threads.
class Typeface {
public:
    static Typeface& Get(Style style);

    // False when the font file could not be loaded: the metrics then come
    // from a fixed table and nothing is drawn.
    bool IsLoaded() const;

    LineMetrics Metrics(float size) const;
    // The sum of the design advances of the string's characters, scaled.
    float Width(std::string_view utf8, float size) const;
    // Horizontal advance of one character at a size, in pixels.
    double Advance(char32_t character, float size) const;
    // The glyph of a character at a size; the reference stays valid for the
    // life of the program.
    const Glyph& Render(char32_t character, float size) const;

    struct Face;

private:
    explicit Typeface(Face* face) : fFace(face) {}
    Face* fFace;
};

// Code points of a UTF-8 string; a malformed byte gives U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view utf8);

} // namespace fonts
