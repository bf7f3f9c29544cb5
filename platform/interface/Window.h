#pragma once

#include <string>
#include <vector>

#include <GraphicsDefs.h>
#include <Looper.h>
#include <Rect.h>

class BView;
class BWindow;

namespace emulation {
class Display;
void show(BWindow& window, Display* display);
std::vector<BRect> update(BWindow& window);
}

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_NOT_RESIZABLE = 0x00000002,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

inline constexpr uint32 B_CURRENT_WORKSPACE = 0;

// A window of the kits: a looper with a hierarchy of views under one top
// view that covers it. Its messages, the input the host posts among them,
// are handled and its views drawn when the host runs a pass (see
// emulation/window_host.h), on the host's thread.
class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override; // detaches and deletes its views

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    // The deepest view under a point of the window.
    BView* FindView(BPoint point) const;
    BView* CurrentFocus() const { return fFocus; }

    void SetTitle(const char* title) { fTitle = title ? title : ""; }
    const char* Title() const { return fTitle.c_str(); }
    BRect Frame() const { return fFrame; }
    BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
    window_type Type() const { return fType; }
    uint32 Flags() const { return fFlags; }

    // Input messages go to the views; everything else as a looper does.
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    // Asked when B_QUIT_REQUESTED arrives (the window's close button) and
    // before the host closes the window; true lets it close.
    virtual bool QuitRequested();

private:
    friend class BView;
    friend void emulation::show(BWindow&, emulation::Display*);
    friend std::vector<BRect> emulation::update(BWindow&);

    void set_display(emulation::Display* display);
    void forget(BView* view);
    void set_focus(BView* view);
    void set_pointer_grab(BView* view) { fGrab = view; }
    void invalidate(BRect rect);
    void navigate(bool backward);
    void mouse(BMessage* message);
    void key(BMessage* message);
    void erase(BView* view, BRect area);
    void draw(BView* view, BRect visible, BRect update);
    std::vector<BRect> draw_invalid();

    BRect fFrame;
    std::string fTitle;
    window_type fType;
    uint32 fFlags;
    BView* fTop;
    BView* fFocus = nullptr;
    BView* fGrab = nullptr; // takes every pointer event until the buttons go up
    BView* fUnderPointer = nullptr;
    emulation::Display* fDisplay = nullptr;
    std::vector<BRect> fInvalid; // window coordinates
    bool fInPass = false;
    BRect fPassClip; // what the view drawing now may touch
};
