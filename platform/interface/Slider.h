#pragma once

#include <memory>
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
//
// From top to bottom: the label, the hash marks above (if asked for), the bar
// filled up to the thumb, the hash marks below, the limit labels. Dragging
// the thumb or pressing the bar puts the thumb's centre under the pointer;
// the arrow keys step the value by the key increment. Each change while the
// pointer is down sends the modification message, if there is one; the
// release, or a key, sends the slider's own message.
class BSlider : public BControl {
public:
    BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue, int32 maxValue,
        thumb_style thumbType = B_BLOCK_THUMB, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    ~BSlider() override;

    // Takes its preferred height, whatever height its frame was given.
    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

    void SetValue(int32 value) override;
    // Clamped into [0, 1].
    void SetPosition(float position);
    float Position() const { return fPosition; }

    void SetModificationMessage(BMessage* message) { fModification.reset(message); }
    BMessage* ModificationMessage() const { return fModification.get(); }
    void SetKeyIncrementValue(int32 value) { fKeyIncrement = value; }
    int32 KeyIncrementValue() const { return fKeyIncrement; }

    void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const { return fMinLabel.c_str(); }
    const char* MaxLimitLabel() const { return fMaxLabel.c_str(); }
    void SetHashMarks(hash_mark_location where);
    hash_mark_location HashMarks() const { return fHashMarks; }
    void SetHashMarkCount(int32 count);
    int32 HashMarkCount() const { return fHashMarkCount; }
    thumb_style Style() const { return fStyle; }
    void GetLimits(int32* minimum, int32* maximum) const;

    // Where the parts lie, in the view's coordinates.
    BRect BarFrame() const;
    BRect ThumbFrame() const;
    BRect HashMarksFrame() const; // both rows and the bar between them

    // Height: the label's line, the bar with its thumb, the hash marks and the
    // line of limit labels.
    void GetPreferredSize(float* width, float* height) override;

private:
    float line_height() const;
    float bar_band_top() const;
    float thumb_centre() const;
    // Moves the thumb's centre to x; true when the position changed.
    bool follow_pointer(float x);
    void draw_bar();
    void draw_thumb();
    void draw_hash_marks();
    void draw_labels();

    int32 fMin;
    int32 fMax;
    float fPosition = 0;
    thumb_style fStyle;
    hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
    int32 fHashMarkCount = 0;
    int32 fKeyIncrement = 1;
    std::string fMinLabel;
    std::string fMaxLabel;
    std::unique_ptr<BMessage> fModification;
    bool fTracking = false;
    float fGrabOffset = 0; // pointer minus thumb centre when the drag began
    float fPressPosition = 0;
};
