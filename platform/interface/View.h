#pragma once

#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BView;
class BWindow;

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

// What MouseMoved is told about the pointer and the view.
enum {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW,
    B_EXITED_VIEW,
    B_OUTSIDE_VIEW,
};

// SetMouseEventMask: pointer events keep coming to the view, wherever the
// pointer goes, until the buttons are released.
enum : uint32 {
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
};
enum : uint32 {
    B_LOCK_WINDOW_FOCUS = 0x00000001,
    B_SUSPEND_VIEW_FOCUS = 0x00000002,
    B_NO_POINTER_HISTORY = 0x00000004,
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

    // Input, in the view's own coordinates; the window calls these.
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    // Takes the window's keyboard focus, or gives it up.
    virtual void MakeFocus(bool focus = true);
    bool IsFocus() const;
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

    // Asks the window to draw the rectangle (in the view's coordinates) again
    // on its next pass; nothing happens outside a window.
    void Invalidate(BRect rect);
    void Invalidate();

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* Parent() const { return fParent; }
    bool IsAttached() const { return fAttached; }
    BWindow* Window() const;

    // In the view's own coordinates: (0, 0) to (width, height) of the frame.
    BRect Bounds() const;
    // In the parent's coordinates.
    BRect Frame() const { return fFrame; }
    void MoveTo(float x, float y);
    void ResizeToPreferred();
    BPoint ConvertToParent(BPoint point) const;
    BPoint ConvertFromParent(BPoint point) const;
    BRect ConvertToParent(BRect rect) const;
    BRect ConvertFromParent(BRect rect) const;
    void ResizeTo(float width, float height);
    uint32 ResizingMode() const { return fResizingMode; }
    uint32 Flags() const { return fFlags; }

    void SetViewColor(rgb_color color) { fViewColor = color; }
    void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255) { SetViewColor(rgb_color { r, g, b, a }); }
    rgb_color ViewColor() const { return fViewColor; }
    void SetHighColor(rgb_color color) { fHighColor = whole(color); }
    void SetHighColor(uchar r, uchar g, uchar b, uchar a = 255) { SetHighColor(rgb_color { r, g, b, a }); }
    rgb_color HighColor() const { return fHighColor; }
    void SetLowColor(rgb_color color) { fLowColor = color; }
    void SetLowColor(uchar r, uchar g, uchar b, uchar a = 255) { SetLowColor(rgb_color { r, g, b, a }); }
    rgb_color LowColor() const { return fLowColor; }
    void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
    drawing_mode DrawingMode() const { return fDrawingMode; }

    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const { *font = fFont; }
    void SetFontSize(float size) { fFont.SetSize(size); }
    void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }
    float StringWidth(const char* string) const { return fFont.StringWidth(string); }

    // Fills every pixel whose centre lies between the edges, both included,
    // clipped to the view, its ancestors and the screen.
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
    // One pixel wide: the pixels nearest the line, both ends included.
    void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
    // The edge pixels of the rectangle that FillRect would fill.
    void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
    void MovePenTo(BPoint point) { fPen = point; }
    void MovePenTo(float x, float y) { fPen = BPoint(x, y); }
    BPoint PenLocation() const { return fPen; }
    // Anti-aliased text in the high colour, in the view's font; `where` is
    // the left end of the baseline. The pen moves to the string's end.
    void DrawString(const char* string, BPoint where);
    void DrawString(const char* string);

private:
    friend void emulation::attach(BView*, emulation::Display*);
    friend class BWindow;

    void attached(bool attached);
    // Where the view's (0, 0) lies on the display, which is also where it
    // lies in its window.
    BPoint origin() const;
    BRect to_root(BRect rect) const;
    // The part of the display that the view may draw on: its own bounds and
    // every ancestor's.
    BRect visible_in_root() const;
    // The display of the hierarchy; null when it is not attached.
    emulation::Display* display() const;
    // Narrows `painter` to the pixels of every ancestor.
    void clip_to_ancestors(emulation::Painter& painter) const;

    // Where the view draws, worked out on its first drawing call and kept
    // until the hierarchy, a frame or the display's pixels change: a frame
    // through a view is thousands of calls.
    // The display, its generation, the window and the view's painter
    // (View.cpp).
    struct Placement;
    // Null when the view draws nowhere: not attached, or no display.
    inline const Placement* placement() const;
    [[gnu::noinline]] const Placement* work_out_placement() const;
    // Forgets this view's placement and every descendant's.
    void forget_placement();
    // A painter clipped to the view, its ancestors and, in a window's pass,
    // the part being drawn; none when the view draws nowhere.
    std::optional<emulation::Painter> painter() const;
    // FillRect's way for patterns, in a window's pass and when the placement
    // is to be worked out: the painter that painter() gives.
    [[gnu::noinline]] void fill_with_new_painter(BRect rect, pattern p) const;

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    std::vector<BView*> fChildren;
    bool fAttached = false;
    emulation::Display* fDisplay = nullptr; // only on an attached root
    mutable std::unique_ptr<Placement> fPlacement;
    BWindow* fWindow = nullptr; // only on a window's top view
    BPoint fPen;

    static rgb_color whole(rgb_color c)
    {
        const uint32 word = std::endian::native == std::endian::little
            ? c.red | uint32(c.green) << 8 | uint32(c.blue) << 16 | uint32(c.alpha) << 24
            : uint32(c.red) << 24 | uint32(c.green) << 16 | uint32(c.blue) << 8 | c.alpha;
        return std::bit_cast<rgb_color>(word);
    }

    rgb_color fViewColor { 255, 255, 255, 255 };
    rgb_color fHighColor { 0, 0, 0, 255 };
    rgb_color fLowColor { 255, 255, 255, 255 };
    drawing_mode fDrawingMode = B_OP_COPY;
    BFont fFont;
};
