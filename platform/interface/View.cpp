#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "../emulation/display.h"
#include "../emulation/painter.h"
#include "Window.h"

namespace {

typedef float float4 __attribute__((vector_size(16)));
typedef int32 int4 __attribute__((vector_size(16)));

// floor(v + 0.5), the four edges at once: truncation, less one where that
// went up. A value beyond int32 truncates to INT32_MIN, as a single
// conversion of its floor would.
int4 nearest(float4 v)
{
    v = v + 0.5f;
    const int4 truncated = __builtin_convertvector(v, int4);
    const int4 went_up = (__builtin_convertvector(truncated, float4) > v) & (truncated != INT32_MIN);
    return truncated + went_up; // a true lane is -1
}

// The pixels whose centres lie in `r`, a rectangle in coordinates whose
// (0, 0) lies at `origin` on the display.
clipping_rect on_display(BRect r, BPoint origin)
{
    const int4 edges = nearest(float4 { r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y });
    return clipping_rect { edges[0], edges[1], edges[2], edges[3] };
}

// The pixels of on_display(r & bounds, origin) within `clip`, its four edges
// in one register all the way: the same rectangle, and one that is empty when
// r & bounds is not valid.
clipping_rect on_display_within(BRect r, BRect bounds, BPoint origin, clipping_rect clip)
{
#if defined(__SSE2__)
    // Half by half: the rectangle arrives in two registers, which the
    // compiler stores as two halves, and one whole read of them would wait
    // for both stores.
    const float4 v = float4(_mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&r.left)),
        reinterpret_cast<const __m64*>(&r.right)));
#else
    const float4 v { r.left, r.top, r.right, r.bottom };
#endif
    const float4 b { bounds.left, bounds.top, bounds.right, bounds.bottom };
    // As std::max and std::min take them, so that a NaN edge stays NaN.
    const float4 larger = v < b ? b : v;
    const float4 smaller = b < v ? b : v;
    const float4 clipped = __builtin_shufflevector(larger, smaller, 0, 1, 6, 7);
    const float4 far = __builtin_shufflevector(clipped, clipped, 2, 3, 2, 3);
    // Left and top no further than right and bottom, false for NaN: as
    // BRect::IsValid.
    const int4 valid = clipped <= far;
    if (!(valid[0] & valid[1]))
        return clipping_rect { 0, 0, -1, -1 };
    const int4 edges = nearest(clipped + float4 { origin.x, origin.y, origin.x, origin.y });
    int4 c;
    std::memcpy(&c, &clip, sizeof c);
    // Larger edges on the left and top, smaller on the right and bottom.
    const int4 take_edge = (edges > c) ^ int4 { 0, 0, -1, -1 };
    const int4 within = (edges & take_edge) | (c & ~take_edge);
    clipping_rect out;
    std::memcpy(&out, &within, sizeof out);
    return out;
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

void BView::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->fParent != nullptr)
        return;
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(at, child);
    child->fParent = this;
    child->forget_placement();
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
        child->Invalidate();
        child->attached(false);
    }
    fChildren.erase(it);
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
    for (size_t i = 0; i < fChildren.size(); i++) {
        if (fChildren[i]->fAttached != attached)
            fChildren[i]->attached(attached);
    }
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
    for (const BView* view = fParent; view != nullptr; view = view->fParent)
        visible = visible & view->to_root(view->Bounds());
    return visible;
}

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
        painter.AddClipRect(on_display(view->Bounds(), view->origin()));
}

const BView::Placement* BView::placement() const
{
    if (fPlacement && fPlacement->display_generation == fPlacement->display->Generation()) [[likely]]
        return &*fPlacement;
    return work_out_placement();
}

const BView::Placement* BView::work_out_placement() const
{
    fPlacement.reset();
    emulation::Display* target = display();
    if (target == nullptr || !fAttached)
        return nullptr;
    emulation::Painter clip(target->Pixels());
    clip.AddClipRect(on_display(Bounds(), origin()));
    clip_to_ancestors(clip);
    fPlacement = Placement { target, target->Generation(), Window(), origin(), clip.ClipRect() };
    return &*fPlacement;
}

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
    clipping_rect clip = at->clip;
    if (at->window != nullptr && at->window->fInPass)
        clip = emulation::intersection(clip, on_display(at->window->fPassClip, BPoint(0, 0)));
    if (clip.left > clip.right || clip.top > clip.bottom)
        return std::nullopt;
    return emulation::Painter(at->display->Pixels(), at->display->Drawn(), clip);
}

// A frame through a view is thousands of small solid fills outside a
// window's pass: those go straight to the stores or the blend, in a function
// that calls nothing but in tail position, with nothing passed through
// memory on the way; all else takes fill_through_painter.
// SetHighColor stores the colour as one word (whole()), so that the read of
// it here is served from that store.
void BView::FillRect(BRect rect, pattern p)
{
    uint64 bits;
    std::memcpy(&bits, p.data, sizeof bits);
    const Placement* at = fPlacement ? &*fPlacement : nullptr;
    if (at == nullptr || at->display_generation != at->display->Generation() || (bits != 0 && bits != ~uint64(0))
        || (at->window != nullptr && at->window->fInPass))
        return fill_through_painter(rect, p);
    const clipping_rect r = on_display_within(rect, Bounds(), at->origin, at->clip);
    if (r.left > r.right || r.top > r.bottom)
        return;
    emulation::FrameBuffer& pixels = at->display->Pixels();
    if (emulation::TileGrid* drawn = at->display->Drawn())
        drawn->Mark(r);
    const rgb_color color = bits != 0 ? fHighColor : fLowColor;
    if (fDrawingMode == B_OP_BLEND)
        return emulation::blend_area(pixels, r, color);
    const int32 size = pixels.PixelSize();
    emulation::fill_solid(emulation::SpanRows { pixels.RowAt(r.top) + int64(r.left) * size,
                              (r.right - r.left + 1) * size, pixels.BytesPerRow(), r.bottom - r.top + 1,
                              pixels.Format() },
        color);
}

void BView::fill_through_painter(BRect rect, pattern p) const
{
    const BRect clipped = rect & Bounds();
    if (!clipped.IsValid())
        return;
    if (std::optional<emulation::Painter> target = painter())
        target->FillRect(on_display(clipped, fPlacement->origin), p, fHighColor, fLowColor, fDrawingMode);
}

namespace emulation {

void attach(BView* root, Display* display)
{
    if (root == nullptr || root->fParent != nullptr)
        return;
    root->fDisplay = display;
    root->forget_placement();
    if ((display != nullptr) != root->fAttached)
        root->attached(display != nullptr);
}

} // namespace emulation
