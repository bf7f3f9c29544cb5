#pragma once

#include <string>

#include <View.h>

// One line of text in the view's font and high colour, placed by its
// alignment, with the baseline at the font's ascent.
class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW);
    ~BStringView() override;

    // Takes the parent's view colour.
    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlignment; }

    void GetPreferredSize(float* width, float* height) override;

private:
    std::string fText;
    alignment fAlignment = B_ALIGN_LEFT;
};
