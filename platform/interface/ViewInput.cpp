// What a view does with input, focus and invalidation, through its window.
#include "View.h"

#include "Window.h"

// Only a window's top view holds fWindow, so the search climbs to the root. The result is null
// when that root belongs to no window.
BWindow* BView::Window() const
{
    const BView* root = this;
    while (root->fParent != nullptr)
        root = root->fParent;
    return root->fWindow;
}

void BView::MouseDown(BPoint) {}

void BView::MouseUp(BPoint) {}

void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::KeyDown(const char*, int32) {}

void BView::KeyUp(const char*, int32) {}

void BView::MakeFocus(bool focus)
{
    BWindow* window = Window();
    if (window == nullptr || !fAttached)
        return;
    // Giving up the focus acts only when this view holds it, so MakeFocus(false) cannot take it
    // from another view.
    if (focus)
        window->set_focus(this);
    else if (window->CurrentFocus() == this)
        window->set_focus(nullptr);
}

bool BView::IsFocus() const
{
    const BWindow* window = Window();
    return window != nullptr && window->CurrentFocus() == this;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
    BWindow* window = Window();
    if (window == nullptr || !fAttached)
        return B_ERROR;
    // The grab lasts until BWindow::mouse handles B_MOUSE_UP.
    if (mask & B_POINTER_EVENTS)
        window->set_pointer_grab(this);
    return B_OK;
}

void BView::Invalidate(BRect rect)
{
    BWindow* window = Window();
    if (window == nullptr || !fAttached)
        return;
    // Clipped in root coordinates, so a rectangle wholly hidden by the view's or an ancestor's
    // bounds queues nothing.
    const BRect visible = to_root(rect) & visible_in_root();
    if (visible.IsValid())
        window->invalidate(visible);
}

void BView::Invalidate() { Invalidate(Bounds()); }

void BView::ResizeToPreferred()
{
    float width;
    float height;
    // An override of GetPreferredSize must set both values, which start uninitialised here.
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

// With a frame starting at (10, 20), the point (3, 4) becomes (13, 24) in the parent;
// ConvertFromParent reverses that.
BPoint BView::ConvertToParent(BPoint point) const { return BPoint(point.x + fFrame.left, point.y + fFrame.top); }

BPoint BView::ConvertFromParent(BPoint point) const { return BPoint(point.x - fFrame.left, point.y - fFrame.top); }

BRect BView::ConvertToParent(BRect rect) const { return rect.OffsetBy(fFrame.left, fFrame.top); }

BRect BView::ConvertFromParent(BRect rect) const { return rect.OffsetBy(-fFrame.left, -fFrame.top); }
