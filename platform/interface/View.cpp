/*
 * Keeps the tree of views, carries attachment through it and gives each view a painter for its
 * pixels. Only the root knows the display; the others reach it through their parents. A view's
 * origin and clip are worked out on first use and kept as its placement until the tree, a frame or
 * the display's generation changes, so code that alters a frame or a parent must call
 * forget_placement.
 */
#include "View.h"

#include <algorithm>
#include <cstring>

#include "../emulation/display.h"
#include "../emulation/painter.h"
#include "Window.h"

// The result of walking up the tree, kept so that repeated drawing needn't walk it again. It holds
// plain pointers to the display and window and owns neither.
struct BView::Placement {
    emulation::Display* display;
    uint32 display_generation; // the display's Generation() when worked out
    const BWindow* window;
    // At the view's origin, clipped to the view, its ancestors and the
    // pixels; not to a pass.
    emulation::Painter painter;
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
}

BView::~BView()
{
    for (BView* child : fChildren) {
        // Cleared before the delete, so that a child calling RemoveSelf as it dies doesn't change
        // the list this loop walks.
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

void BView::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

void BView::AddChild(BView* child, BView* before)
{
    // A view with a parent must be removed from it before it can be added elsewhere.
    if (child == nullptr || child->fParent != nullptr)
        return;
    // When `before` is null or not a child here, find returns the end and the new child goes last.
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(at, child);
    child->fParent = this;
    child->forget_placement();
    // The child is linked first, because the attachment looks for the window and display through
    // its parents.
    if (fAttached) {
        child->attached(true);
        child->Invalidate();
    }
}

bool BView::RemoveChild(BView* child)
{
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    if (it == fChildren.end())
        return false;
    if (child->fAttached) {
        // Done while the child is still attached and linked, as its area can't be found through
        // the parents afterwards.
        child->Invalidate();
        child->attached(false);
    }
    fChildren.erase(it);
    // The child is unlinked, not deleted; from here on the caller has to look after it.
    child->fParent = nullptr;
    child->forget_placement();
    return true;
}

bool BView::RemoveSelf() { return fParent != nullptr && fParent->RemoveChild(this); }

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[static_cast<size_t>(index)];
}

// Searches depth first: each child is compared before its own descendants, and the view itself is
// not. Among equal names the first on that path wins.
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

BRect BView::Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }

void BView::MoveTo(float x, float y)
{
    // Called before and after the change, to have both the uncovered old area and the new one
    // redrawn.
    Invalidate();
    fFrame.OffsetTo(x, y);
    forget_placement();
    Invalidate();
}

void BView::ResizeTo(float width, float height)
{
    Invalidate();
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    forget_placement();
    Invalidate();
    FrameResized(width, height);
}

void BView::attached(bool attached)
{
    // Children hear of the attachment after their parent, as the parent may
    // add them in its own AttachedToWindow. In a window, each view is one of
    // the window's handlers, so that messages for it go through the window.
    BWindow* window = Window();
    fAttached = attached;
    fPlacement.reset();
    if (attached && window != nullptr)
        window->AddHandler(this);
    if (attached)
        AttachedToWindow();
    else
        DetachedFromWindow();
    // Counts by index because AttachedToWindow may add children, which would invalidate an
    // iterator. Those are attached by AddChild already, and the flag check keeps them from hearing
    // of it twice.
    for (size_t i = 0; i < fChildren.size(); i++) {
        if (fChildren[i]->fAttached != attached)
            fChildren[i]->attached(attached);
    }
    // Leaving runs in the opposite order: the view stays a handler of the window until its hook
    // and its children are done.
    if (!attached && window != nullptr) {
        window->forget(this);
        window->RemoveHandler(this);
    }
}

BRect BView::to_root(BRect rect) const
{
    const BPoint at = origin();
    return rect.OffsetBy(at.x, at.y);
}

BRect BView::visible_in_root() const
{
    BRect visible = to_root(Bounds());
    // Each ancestor cuts the rectangle further; a view wholly outside one of them ends up with an
    // invalid rectangle.
    for (const BView* view = fParent; view != nullptr; view = view->fParent)
        visible = visible & view->to_root(view->Bounds());
    return visible;
}

// Sums the corners of the frames up to and including the root's: a view at 5 in a panel at 10 in a
// root at 0 lies at 15.
BPoint BView::origin() const
{
    BPoint at(0, 0);
    for (const BView* view = this; view != nullptr; view = view->fParent) {
        at.x += view->fFrame.left;
        at.y += view->fFrame.top;
    }
    return at;
}

emulation::Display* BView::display() const
{
    const BView* view = this;
    while (view->fParent != nullptr)
        view = view->fParent;
    return view->fDisplay;
}

void BView::clip_to_ancestors(emulation::Painter& painter) const
{
    for (const BView* view = fParent; view != nullptr; view = view->fParent)
        painter.AddClipRect(emulation::on_display(view->Bounds(), view->origin()));
}

const BView::Placement* BView::placement() const
{
    // A changed generation means that the kept painter no longer matches the display, so it is
    // worked out anew.
    if (fPlacement && fPlacement->display_generation == fPlacement->display->Generation()) [[likely]]
        return fPlacement.get();
    return work_out_placement();
}

const BView::Placement* BView::work_out_placement() const
{
    fPlacement.reset();
    emulation::Display* target = display();
    // Returns null with the old placement already dropped, so a detached view has nothing to draw
    // with.
    if (target == nullptr || !fAttached)
        return nullptr;
    const BPoint at = origin();
    // This first painter draws nothing: it only intersects the clip rectangles, and its result
    // becomes the clip of the painter that is kept.
    emulation::Painter clip(target->Pixels());
    clip.AddClipRect(emulation::on_display(Bounds(), at));
    clip_to_ancestors(clip);
    fPlacement = std::make_unique<Placement>(Placement { target, target->Generation(), Window(),
        emulation::Painter(target->Pixels(), target->Drawn(), clip.ClipRect(), at) });
    return fPlacement.get();
}

// Goes down the whole subtree, as the origin and clip of each descendant depend on this view's
// frame.
void BView::forget_placement()
{
    fPlacement.reset();
    for (BView* child : fChildren)
        child->forget_placement();
}

std::optional<emulation::Painter> BView::painter() const
{
    const Placement* at = placement();
    if (at == nullptr)
        return std::nullopt;
    // A copy, so that the clip of the present pass isn't left behind in the kept placement.
    emulation::Painter target = at->painter;
    // The pass's clip is in root coordinates, hence the origin of (0, 0).
    if (at->window != nullptr && at->window->fInPass)
        target.AddClipRect(emulation::on_display(at->window->fPassClip, BPoint(0, 0)));
    if (target.IsClippedAway())
        return std::nullopt;
    return target;
}

// A frame through a view is thousands of small solid fills outside a
// window's pass: those go to the placement's painter, inline, after only the
// checks that the placement still holds; patterns and passes take a painter
// from painter(). SetHighColor
// stores the colour as one word (whole()), so that the painter's read of it
// is served from that store.
void BView::FillRect(BRect rect, pattern p)
{
    uint64 bits;
    // Reads the eight pattern bytes as one number, so that all clear and all set each take one
    // comparison, whatever the byte order.
    std::memcpy(&bits, p.data, sizeof bits);
    const Placement* at = fPlacement.get();
    // The null check has to stay first, as the other tests read through the placement.
    if (at == nullptr || at->display_generation != at->display->Generation() || (bits != 0 && bits != ~uint64(0))
        || (at->window != nullptr && at->window->fInPass)) [[unlikely]]
        return fill_with_new_painter(rect, p);
    at->painter.FillRect(rect, Bounds(), bits != 0 ? fHighColor : fLowColor, fDrawingMode);
}

// The slower way, for any pattern and within a pass; it draws nothing when there is no placement
// or the clip is empty.
void BView::fill_with_new_painter(BRect rect, pattern p) const
{
    if (std::optional<emulation::Painter> target = painter())
        target->FillRect(rect, Bounds(), p, fHighColor, fLowColor, fDrawingMode);
}

namespace emulation {

void attach(BView* root, Display* display)
{
    if (root == nullptr || root->fParent != nullptr)
        return;
    // Set before the views are told, so that their AttachedToWindow can already find the display.
    root->fDisplay = display;
    root->forget_placement();
    // Views are told only when they gain or lose a display. Exchanging one for another just drops
    // the placements, which are then worked out for the new one.
    if ((display != nullptr) != root->fAttached)
        root->attached(display != nullptr);
}

} // namespace emulation
