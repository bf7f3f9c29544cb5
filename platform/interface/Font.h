#pragma once

#include <SupportDefs.h>

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum : uint16 {
    B_REGULAR_FACE = 0x0040,
    B_BOLD_FACE = 0x0020,
};

// What SetFont takes from the font it is given.
enum : uint32 {
    B_FONT_SIZE = 0x0004,
    B_FONT_FACE = 0x0200,
    B_FONT_ALL = 0x00ff | B_FONT_FACE,
};

// A typeface at a size, in pixels: DejaVu Sans, regular or bold, measured
// and drawn through FreeType.
class BFont {
public:
    BFont();
    explicit BFont(float size);
    BFont(const BFont* font);

    void SetSize(float size) { fSize = size; }
    float Size() const { return fSize; }
    // B_BOLD_FACE for the bold face, anything else for the regular one.
    void SetFace(uint16 face) { fFace = face; }
    uint16 Face() const { return fFace; }

    // Scaled from the font's design values.
    void GetHeight(font_height* height) const;
    // The sum of the characters' advances; a null string is 0 wide.
    float StringWidth(const char* string) const;

    bool operator==(const BFont&) const = default;

private:
    float fSize;
    uint16 fFace = B_REGULAR_FACE;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
