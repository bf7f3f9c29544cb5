#pragma once

#include <string>

#include <Control.h>

enum hash_mark_location {
    B_HASH_MARKS_NONE = 0,
    B_HASH_MARKS_TOP = 1,
    B_HASH_MARKS_LEFT = 1,
    B_HASH_MARKS_BOTTOM = 2,
    B_HASH_MARKS_RIGHT = 2,
    B_HASH_MARKS_BOTH = 3,
};

enum thumb_style {
    B_BLOCK_THUMB,
    B_TRIANGLE_THUMB,
};

// A horizontal slider over [minimum, maximum]. Its position, the value as a
// fraction of the range, is kept exactly as set; the value follows from it.
class BSlider : public BControl {
public:
    BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
        int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    ~BSlider() override;

    void SetValue(int32 value) override;
    // Clamped into [0, 1].
    void SetPosition(float position);
    float Position() const { return fPosition; }

    void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const { return fMinLabel.c_str(); }
    const char* MaxLimitLabel() const { return fMaxLabel.c_str(); }
    void SetHashMarks(hash_mark_location where) { fHashMarks = where; }
    hash_mark_location HashMarks() const { return fHashMarks; }
    void SetHashMarkCount(int32 count) { fHashMarkCount = count; }
    int32 HashMarkCount() const { return fHashMarkCount; }
    thumb_style Style() const { return fStyle; }
    void GetLimits(int32* minimum, int32* maximum) const;

    // Height: the label's line, the bar with its thumb, the hash marks and the
    // line of limit labels.
    void GetPreferredSize(float* width, float* height) override;

private:
    int32 fMin;
    int32 fMax;
    float fPosition = 0;
    thumb_style fStyle;
    hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
    int32 fHashMarkCount = 0;
    std::string fMinLabel;
    std::string fMaxLabel;
};
