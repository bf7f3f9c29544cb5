/*
 * Routes input to a tree of views and redraws the parts of it that have been marked as out of
 * date. DispatchMessage sends pointer events to the view holding the grab or else to the deepest
 * view under the point, and key events to the focus view, with Tab moving the focus. Nothing is
 * drawn at the moment of a change: invalidate queues rectangles in window coordinates, and
 * draw_invalid later takes the queue and draws from the top view down. The focus, grab and
 * under-pointer fields are plain pointers that own nothing, and forget clears those that name a
 * given view.
 */
#include "Window.h"

#include <algorithm>
#include <cstring>

#include <AppDefs.h>
#include <Control.h>
#include <InterfaceDefs.h>
#include <View.h>

namespace {

// Views that Tab visits, in the order of the hierarchy.
void collect_navigable(BView* view, std::vector<BView*>& out)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        const auto* control = dynamic_cast<const BControl*>(child);
        if ((child->Flags() & B_NAVIGABLE) && (control == nullptr || control->IsEnabled()))
            out.push_back(child);
        // Descends even when the child itself was left out, so navigable views inside a disabled
        // or plain one are still found.
        collect_navigable(child, out);
    }
}

BView* view_at(BView* view, BPoint where)
{
    // Later children are drawn last and lie on top, so the search runs backwards to find the one
    // that is seen.
    for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
        BView* child = view->ChildAt(i);
        if (child->ConvertToParent(child->Bounds()).Contains(where))
            return view_at(child, child->ConvertFromParent(where));
    }
    return view;
}

// `area` less `hole`: up to four rectangles.
void subtract(const BRect& area, const BRect& hole, std::vector<BRect>& out)
{
    // For an area of (0, 0, 9, 9) and a hole of (3, 3, 5, 5), the pieces are (0, 0, 9, 2) above,
    // (0, 6, 9, 9) below, (0, 3, 2, 5) to the left and (6, 3, 9, 5) to the right.
    const BRect cut = area & hole;
    if (!cut.IsValid()) {
        out.push_back(area);
        return;
    }
    // Whole pixels apart, so that the pieces neither overlap nor leave gaps.
    if (cut.top > area.top)
        out.push_back(BRect(area.left, area.top, area.right, cut.top - 1));
    if (cut.bottom < area.bottom)
        out.push_back(BRect(area.left, cut.bottom + 1, area.right, area.bottom));
    if (cut.left > area.left)
        out.push_back(BRect(area.left, cut.top, cut.left - 1, cut.bottom));
    if (cut.right < area.right)
        out.push_back(BRect(cut.right + 1, cut.top, area.right, cut.bottom));
}

BPoint from_root(const BView* view, BPoint where)
{
    for (const BView* v = view; v->Parent() != nullptr; v = v->Parent())
        where = v->ConvertFromParent(where);
    return where;
}

} // namespace

// Bounds() in the initialiser reads fFrame, which is declared ahead of fTop and is therefore
// already set.
BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title), fFrame(frame), fTitle(title ? title : ""), fType(type), fFlags(flags),
      fTop(new BView(Bounds(), "top view", B_FOLLOW_ALL, B_WILL_DRAW))
{
    fTop->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // Set before attaching, so that code run by the attachment can already reach the window
    // through Window().
    fTop->fWindow = this;
    fTop->attached(true);
}

BWindow::~BWindow()
{
    fTop->attached(false);
    delete fTop;
}

void BWindow::AddChild(BView* child, BView* before) { fTop->AddChild(child, before); }

bool BWindow::RemoveChild(BView* child) { return fTop->RemoveChild(child); }

int32 BWindow::CountChildren() const { return fTop->CountChildren(); }

BView* BWindow::ChildAt(int32 index) const { return fTop->ChildAt(index); }

BView* BWindow::FindView(const char* name) const { return fTop->FindView(name); }

BView* BWindow::FindView(BPoint point) const { return Bounds().Contains(point) ? view_at(fTop, point) : nullptr; }

bool BWindow::QuitRequested() { return true; }

void BWindow::set_display(emulation::Display* display)
{
    fDisplay = display;
    fTop->fDisplay = display;
    // Placements remember the display they were worked out for, so they must go before anything
    // draws on the new one.
    fTop->forget_placement();
    fTop->Invalidate();
}

void BWindow::forget(BView* view)
{
    if (fFocus == view)
        fFocus = nullptr;
    if (fGrab == view)
        fGrab = nullptr;
    if (fUnderPointer == view)
        fUnderPointer = nullptr;
}

void BWindow::set_focus(BView* view)
{
    if (view == fFocus)
        return;
    BView* old = fFocus;
    fFocus = view;
    // The controls show the focus; both need drawing again.
    if (old != nullptr)
        old->Invalidate();
    if (view != nullptr)
        view->Invalidate();
}

void BWindow::invalidate(BRect rect)
{
    // A rectangle inside a queued one is dropped, and one that covers a queued one replaces it:
    // with (0, 0, 9, 9) queued, (2, 2, 4, 4) adds nothing and (0, 0, 20, 20) takes its place.
    // Partly overlapping ones are both kept, which costs only repeated drawing.
    for (BRect& known : fInvalid) {
        if ((known | rect) == known)
            return;
        if ((known | rect) == rect) {
            known = rect;
            return;
        }
    }
    fInvalid.push_back(rect);
}

void BWindow::navigate(bool backward)
{
    std::vector<BView*> order;
    collect_navigable(fTop, order);
    if (order.empty())
        return;
    const auto n = static_cast<ptrdiff_t>(order.size());
    ptrdiff_t at = std::find(order.begin(), order.end(), fFocus) - order.begin();
    // With no focus in the list, the start is chosen so that one step lands on the first view
    // going forward and on the last going backward.
    if (at == n)
        at = backward ? 0 : -1;
    // Adding n before the second remainder keeps the index positive: with three views, stepping
    // back from 0 gives -1, then 2.
    order[size_t(((at + (backward ? -1 : 1)) % n + n) % n)]->MakeFocus(true);
}

void BWindow::mouse(BMessage* message)
{
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK)
        return;
    if (message->what == B_MOUSE_DOWN) {
        BView* view = FindView(where);
        fUnderPointer = view;
        if (view != nullptr)
            view->MouseDown(from_root(view, where));
    } else if (message->what == B_MOUSE_UP) {
        BView* view = fGrab != nullptr ? fGrab : FindView(where);
        // Cleared before MouseUp runs, so a grab requested by that handler is not lost.
        fGrab = nullptr;
        if (view != nullptr)
            view->MouseUp(from_root(view, where));
    } else if (fGrab != nullptr) {
        // fUnderPointer is left alone during a grab. After a drag from one view to another and a
        // release, the next move therefore tells the first that the pointer left and the second
        // that it entered.
        const BPoint at = from_root(fGrab, where);
        fGrab->MouseMoved(at, fGrab->Bounds().Contains(at) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
    } else {
        BView* view = FindView(where);
        if (view != fUnderPointer && fUnderPointer != nullptr)
            fUnderPointer->MouseMoved(from_root(fUnderPointer, where), B_EXITED_VIEW, nullptr);
        // Must be worked out before fUnderPointer is overwritten, or each move would look like
        // B_INSIDE_VIEW.
        const uint32 transit = view == fUnderPointer ? B_INSIDE_VIEW : B_ENTERED_VIEW;
        fUnderPointer = view;
        if (view != nullptr)
            view->MouseMoved(from_root(view, where), transit, nullptr);
    }
}

void BWindow::key(BMessage* message)
{
    const char* bytes;
    if (message->FindString("bytes", &bytes) != B_OK || bytes[0] == '\0')
        return;
    int32 modifiers = 0;
    message->FindInt32("modifiers", &modifiers);
    // Tab with Command or Control held is not navigation and goes to the focus view like other
    // keys.
    if (message->what == B_KEY_DOWN && bytes[0] == B_TAB && (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
        navigate((modifiers & B_SHIFT_KEY) != 0);
        return;
    }
    if (fFocus == nullptr)
        return;
    const auto length = static_cast<int32>(std::strlen(bytes));
    if (message->what == B_KEY_DOWN)
        fFocus->KeyDown(bytes, length);
    else
        fFocus->KeyUp(bytes, length);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: mouse(message); break;
    case B_KEY_DOWN:
    case B_KEY_UP: key(message); break;
    case B_QUIT_REQUESTED:
        // Whether the window then closes is the host's business.
        QuitRequested();
        break;
    default: BLooper::DispatchMessage(message, handler); break;
    }
}

void BWindow::erase(BView* view, BRect area)
{
    // Not under the children: they paint their own backgrounds, and one that
    // is transparent keeps what was drawn there, as a saver's preview does.
    std::vector<BRect> pieces { area };
    for (int32 i = 0; i < view->CountChildren(); i++) {
        std::vector<BRect> rest;
        // The area and the children's frames are both in this view's coordinates, so they can be
        // cut directly. Each child cuts what the earlier ones left.
        for (const BRect& piece : pieces)
            subtract(piece, view->ChildAt(i)->Frame(), rest);
        pieces.swap(rest);
    }
    // FillRect paints with the high colour and drawing mode, so both are borrowed for the
    // background and put back before the view's own Draw runs.
    const rgb_color high = view->HighColor();
    const drawing_mode mode = view->DrawingMode();
    view->SetHighColor(view->ViewColor());
    view->SetDrawingMode(B_OP_COPY);
    for (const BRect& piece : pieces)
        view->FillRect(piece);
    view->SetHighColor(high);
    view->SetDrawingMode(mode);
}

void BWindow::draw(BView* view, BRect visible, BRect update)
{
    visible = visible & view->to_root(view->Bounds());
    const BRect area = visible & update;
    // Stopping here skips the whole subtree, since descendants can only draw inside `visible`.
    if (!area.IsValid())
        return;
    // The recursion below overwrites this with each child's area, so the view's own erasing and
    // drawing must finish before its children are visited.
    fPassClip = area;
    const BPoint origin = view->origin();
    BRect local = area;
    local.OffsetBy(-origin.x, -origin.y);
    if (view->ViewColor() != B_TRANSPARENT_COLOR)
        erase(view, local);
    view->Draw(local);
    for (int32 i = 0; i < view->CountChildren(); i++)
        draw(view->ChildAt(i), visible, update);
}

std::vector<BRect> BWindow::draw_invalid()
{
    std::vector<BRect> drawn;
    std::vector<BRect> invalid;
    // Taking the queue first means that an Invalidate made inside Draw waits for the next pass
    // instead of changing the list being walked. Without a display the taken rectangles are
    // discarded; set_display invalidates the whole top view when one arrives.
    invalid.swap(fInvalid);
    if (fDisplay == nullptr)
        return drawn;
    for (const BRect& rect : invalid) {
        const BRect update = rect & Bounds();
        if (!update.IsValid())
            continue;
        fInPass = true;
        draw(fTop, fTop->Frame(), update);
        fInPass = false;
        drawn.push_back(update);
    }
    return drawn;
}
