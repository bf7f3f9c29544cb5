#pragma once

#include <vector>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BView;

namespace emulation {
class Display;
class Painter;
// Makes `root` the top of a hierarchy that draws onto `display`, and calls
// AttachedToWindow down the hierarchy; a null display detaches it.
void attach(BView* root, Display* display);
}

// Resizing modes: which edges of the parent a view's edges follow.
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x0001,
    B_FOLLOW_RIGHT = 0x0002,
    B_FOLLOW_LEFT_RIGHT = 0x0003,
    B_FOLLOW_H_CENTER = 0x0004,
    B_FOLLOW_TOP = 0x0010,
    B_FOLLOW_BOTTOM = 0x0020,
    B_FOLLOW_TOP_BOTTOM = 0x0030,
    B_FOLLOW_V_CENTER = 0x0040,
    B_FOLLOW_ALL = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
    B_WILL_DRAW = 0x20000000u,
    B_PULSE_NEEDED = 0x10000000u,
    B_NAVIGABLE_JUMP = 0x08000000u,
    B_FRAME_EVENTS = 0x04000000u,
    B_NAVIGABLE = 0x02000000u,
};

// A rectangle of the screen that draws. The host attaches a root view to a
// display; children draw onto the same display, each clipped to itself and
// to every ancestor.
class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override; // deletes the children

    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    virtual void Draw(BRect updateRect);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void GetPreferredSize(float* width, float* height);
    void MessageReceived(BMessage* message) override;

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* Parent() const { return fParent; }
    bool IsAttached() const { return fAttached; }

    // In the view's own coordinates: (0, 0) to (width, height) of the frame.
    BRect Bounds() const;
    // In the parent's coordinates.
    BRect Frame() const { return fFrame; }
    void MoveTo(float x, float y);
    void ResizeTo(float width, float height);
    uint32 ResizingMode() const { return fResizingMode; }
    uint32 Flags() const { return fFlags; }

    void SetViewColor(rgb_color color) { fViewColor = color; }
    void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255) { SetViewColor(rgb_color { r, g, b, a }); }
    rgb_color ViewColor() const { return fViewColor; }
    void SetHighColor(rgb_color color) { fHighColor = color; }
    void SetHighColor(uchar r, uchar g, uchar b, uchar a = 255) { SetHighColor(rgb_color { r, g, b, a }); }
    rgb_color HighColor() const { return fHighColor; }
    void SetLowColor(rgb_color color) { fLowColor = color; }
    void SetLowColor(uchar r, uchar g, uchar b, uchar a = 255) { SetLowColor(rgb_color { r, g, b, a }); }
    rgb_color LowColor() const { return fLowColor; }
    void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
    drawing_mode DrawingMode() const { return fDrawingMode; }

    void SetFont(const BFont* font) { fFont = *font; }
    void GetFont(BFont* font) const { *font = fFont; }
    void SetFontSize(float size) { fFont.SetSize(size); }
    void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }
    float StringWidth(const char* string) const { return fFont.StringWidth(string); }

    // Fills every pixel whose centre lies between the edges, both included,
    // clipped to the view, its ancestors and the screen.
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);

    // Draws this view and then its children, each clipped as FillRect is.
    void DrawHierarchy();

private:
    friend void emulation::attach(BView*, emulation::Display*);

    void attached(bool attached);
    // Where the view's (0, 0) lies on the display.
    BPoint origin() const;
    // The display of the hierarchy; null when it is not attached.
    emulation::Display* display() const;
    // Narrows `painter` to the pixels of every ancestor.
    void clip_to_ancestors(emulation::Painter& painter) const;

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    std::vector<BView*> fChildren;
    bool fAttached = false;
    emulation::Display* fDisplay = nullptr; // only on an attached root

    rgb_color fViewColor { 255, 255, 255, 255 };
    rgb_color fHighColor { 0, 0, 0, 255 };
    rgb_color fLowColor { 255, 255, 255, 255 };
    drawing_mode fDrawingMode = B_OP_COPY;
    BFont fFont;
};
