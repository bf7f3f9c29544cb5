#pragma once

#include <SupportDefs.h>

struct font_height {
    float ascent;
    float descent;
    float leading;
};

// A typeface at a size. Every metric comes from the platform's one table of
// font metrics, scaled by the size.
class BFont {
public:
    BFont();
    explicit BFont(float size);

    void SetSize(float size) { fSize = size; }
    float Size() const { return fSize; }
    void GetHeight(font_height* height) const;
    float StringWidth(const char* string) const;

    bool operator==(const BFont&) const = default;

private:
    float fSize;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
