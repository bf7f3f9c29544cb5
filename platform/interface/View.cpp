#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../emulation/soft_screen.h"

namespace {

int32 nearest(float v)
{
    return static_cast<int32>(std::floor(v + 0.5f));
}

} // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
}

BView::~BView()
{
    for (BView* child : fChildren) {
        child->fParent = nullptr;
        delete child;
    }
}

void BView::AttachedToWindow() {}

void BView::DetachedFromWindow() {}

void BView::Draw(BRect) {}

void BView::FrameResized(float, float) {}

void BView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = fFrame.Width();
    if (height != nullptr)
        *height = fFrame.Height();
}

void BView::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->fParent != nullptr)
        return;
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(at, child);
    child->fParent = this;
    if (fAttached)
        child->attached(true);
}

bool BView::RemoveChild(BView* child)
{
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    if (it == fChildren.end())
        return false;
    if (child->fAttached)
        child->attached(false);
    fChildren.erase(it);
    child->fParent = nullptr;
    return true;
}

bool BView::RemoveSelf()
{
    return fParent != nullptr && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[static_cast<size_t>(index)];
}

BView* BView::FindView(const char* name) const
{
    for (BView* child : fChildren) {
        if (child->Name() != nullptr && name != nullptr && std::strcmp(child->Name(), name) == 0)
            return child;
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BView::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::MoveTo(float x, float y)
{
    fFrame.OffsetTo(x, y);
}

void BView::ResizeTo(float width, float height)
{
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    FrameResized(width, height);
}

void BView::attached(bool attached)
{
    // Children hear of the attachment after their parent, as the parent may
    // add them in its own AttachedToWindow.
    fAttached = attached;
    if (attached)
        AttachedToWindow();
    else
        DetachedFromWindow();
    for (size_t i = 0; i < fChildren.size(); i++) {
        if (fChildren[i]->fAttached != attached)
            fChildren[i]->attached(attached);
    }
}

emulation::SoftScreen* BView::screen(BPoint* origin) const
{
    BPoint at(0, 0);
    const BView* view = this;
    while (view->fParent != nullptr) {
        at.x += view->fFrame.left;
        at.y += view->fFrame.top;
        view = view->fParent;
    }
    at.x += view->fFrame.left;
    at.y += view->fFrame.top;
    *origin = at;
    return view->fScreen;
}

void BView::FillRect(BRect rect, pattern p)
{
    BPoint origin;
    emulation::SoftScreen* target = screen(&origin);
    if (target == nullptr || !fAttached)
        return;
    const BRect clipped = rect & Bounds();
    if (!clipped.IsValid())
        return;
    // FIXME: a child is clipped to itself, not to its ancestors.
    const clipping_rect area { nearest(clipped.left + origin.x), nearest(clipped.top + origin.y),
        nearest(clipped.right + origin.x), nearest(clipped.bottom + origin.y) };
    target->Fill(area, p, fHighColor, fLowColor, fDrawingMode);
}

void BView::DrawHierarchy()
{
    if (!fAttached)
        return;
    const drawing_mode mode = fDrawingMode;
    const rgb_color high = fHighColor;
    fDrawingMode = B_OP_COPY;
    fHighColor = fViewColor;
    FillRect(Bounds());
    fDrawingMode = mode;
    fHighColor = high;
    Draw(Bounds());
    for (BView* child : fChildren)
        child->DrawHierarchy();
}

namespace emulation {

void attach(BView* root, SoftScreen* screen)
{
    if (root == nullptr || root->fParent != nullptr)
        return;
    root->fScreen = screen;
    if ((screen != nullptr) != root->fAttached)
        root->attached(screen != nullptr);
}

} // namespace emulation
