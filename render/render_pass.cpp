/*
 * Draws one frame's trails after the retrace and steps each spark's life. The pass decides once
 * whether the frame is direct. If it is, direct_lock stays held from before the description is
 * read until the last spark is done, and the trails go through the chosen DirectTrail; if not,
 * each visible block becomes a FillRect on the view. The rectangles of allowed places are worked
 * out before the loop, so a block is tested by its top-left pixel alone. Erasing blocks of dying
 * sparks go through the view in either case.
 */
#include "render_pass.h"

#include <Screen.h>

#include <algorithm>
#include <cassert>

#include "direct_trail.h"
#include "pixel_format.h"

namespace {

constexpr rgb_color opaque_black { 0, 0, 0, 255 };

// Holds direct_lock for a direct frame.
class DirectFrame {
public:
    DirectFrame(DirectAccess& direct, bool blending) : fDirect(direct)
    {
        // A blending frame needs the view's drawing mode, which direct writes would bypass. The
        // unlocked look at direct_ok only spares taking the lock; the test after Lock() decides,
        // since the flag may have been cleared in between.
        if (blending || !direct.direct_ok)
            return;
        direct.direct_lock.Lock();
        fLocked = true;
        if (!direct.direct_ok)
            release();
    }
    ~DirectFrame() { release(); }
    DirectFrame(const DirectFrame&) = delete;
    DirectFrame& operator=(const DirectFrame&) = delete;

    bool active() const { return fLocked; }

    void release()
    {
        if (fLocked) {
            fDirect.direct_lock.Unlock();
            fLocked = false;
        }
    }

private:
    DirectAccess& fDirect;
    bool fLocked = false;
};

inline void fill_view_block(BView* view, int32 x, int32 y, const FrameGeometry& g, rgb_color color)
{
    view->SetHighColor(color);
    view->FillRect(BRect(x, y, x + g.block_w, y + g.block_h), B_SOLID_HIGH);
}

// Black in copy mode, whatever the view's mode; for the erasing points.
void erase_view_block(BView* view, int32 x, int32 y, const FrameGeometry& g, bool blending)
{
    // Copy mode lasts for this one block; the view returns to blend, which the rest of the pass
    // counts on.
    if (blending)
        view->SetDrawingMode(B_OP_COPY);
    fill_view_block(view, x, y, g, opaque_black);
    if (blending)
        view->SetDrawingMode(B_OP_BLEND);
}

struct TrailPainter {
    BView* view;
    const FrameGeometry& geometry;
    bool blending;
    Places places; // of the view's bounds
    // Direct frames only.
    DirectWalk walk;
    DirectTrail direct_trail;

    void draw(const Spark& s) const
    {
        // The pointer alone selects the path: it is null unless the frame is direct, and then walk
        // holds no usable writer.
        if (direct_trail != nullptr)
            return direct_trail(walk, s);
        if (places.empty)
            return;
        // Copies: every block is a call into the kits, after which all that
        // is reached through a reference would be read again.
        BView* const target = view;
        const Places visible = places;
        const FrameGeometry g = geometry;
        const Rgb step = s.color_step;
        const int32 count = s.trail_count;
        assert(count >= 0 && count <= trail_ring_size && "trail longer than its ring");
        // The oldest drawn slot; the mask wraps a negative difference back into the ring. With
        // head 5 and count 3 the walk reads slots 2, 3 and 4.
        int32 k = (s.head - count) & trail_ring_mask;
        Rgb ramp {};
        for (int32 j = 0; j < count; j++) {
            const int32 x = s.trail_x[k];
            const int32 y = s.trail_y[k];
            if (visible.contains(x, y)) {
                // The ramp starts at zero, so the oldest block is black. Blending black would only
                // darken what is there, so this block is written in copy mode to wipe it.
                if (blending && j == 0)
                    erase_view_block(target, x, y, g, true);
                else
                    fill_view_block(target, x, y, g, rgb_color { ramp.red, ramp.green, ramp.blue, 255 });
            }
            next_color(ramp, step);
            k = (k + 1) & trail_ring_mask;
        }
    }
};

// Life runs out first, then the trail loses one point a pass, and only an empty trail leads to
// respawn. With life 2 and 3 points, and nothing else changing them, respawn comes on the sixth
// pass.
void count_down_life(const RenderFrame& f, int32 index)
{
    Spark& s = f.sparks[index];
    const FrameGeometry& g = *f.geometry;
    if (s.life > 0) {
        s.life--;
    } else if (s.trail_count > 0) {
        // The slot after the oldest drawn one: with head 5 and count 3 it is 3, where the next
        // walk starts if head stays put.
        const int32 e = (s.head - s.trail_count + 1) & trail_ring_mask;
        erase_view_block(f.view, s.trail_x[e], s.trail_y[e], g, f.settings->blending);
        s.trail_count--;
    } else {
        f.respawn(index);
    }
}

} // namespace

void render_pass(const RenderFrame& f)
{
    BScreen screen(B_MAIN_SCREEN_ID);
    screen.WaitForRetrace();

    const FrameGeometry& g = *f.geometry;
    const bool blending = f.settings->blending;
    BView* view = f.view;
    if (blending)
        view->SetDrawingMode(B_OP_BLEND);

    DirectFrame direct(*f.direct, blending);

    // A block is drawn where all of it is in the view: its top-left pixel at
    // most view size - block size, as floats.
    const int64 last_x = last_place_within(g.view_width - float(g.block_w));
    const int64 last_y = last_place_within(g.view_height - float(g.block_h));
    // A view smaller than a block gives a last place below 0, hence an empty rectangle and no
    // trail blocks.
    const Places places = Places::between(0, 0, last_x, last_y);
    DirectWalk walk { {}, {}, {}, PixelWords(*f.tables, B_NO_COLOR_SPACE) };
    if (direct.active()) {
        const DirectAccess& d = *f.direct;
        // Both edges belong to the window, hence each + 1 below: with right 739 and block_w 9 the
        // last start is 731, covering 731 to 739.
        const clipping_rect& wb = d.fb_window_bounds;
        // ... and inside the window's bounds.
        walk.places = Places::between(std::max<int64>(0, wb.left), std::max<int64>(0, wb.top),
            std::min(last_x, int64(wb.right) - g.block_w + 1), std::min(last_y, int64(wb.bottom) - g.block_h + 1));
        // The lock is already held and direct_ok was tested under it, so the fields are read
        // directly.
        AddressMap& addresses = walk.addresses;
        addresses.bits = d.fb_bits;
        addresses.bytes_per_row = d.fb_bytes_per_row;
        addresses.pixel_size = bytes_per_pixel(d.fb_pixel_format);
        addresses.generation = d.fb_generation;
        addresses.enabled = true;
        walk.writer = BlockWriter { f.tables, d.fb_pixel_format, addresses.pixel_size, d.fb_bytes_per_row, g.block_w,
            g.block_h, pixel_address(addresses, wb.left, wb.top), (wb.right - wb.left + 1) * addresses.pixel_size,
            wb.bottom - wb.top + 1 };
        walk.words = PixelWords(*f.tables, d.fb_pixel_format);
    }

    const TrailPainter painter { view, g, blending, places, walk,
        direct.active() ? direct_trail_for(walk.writer, walk.places) : nullptr };
    for (int32 i = 0; i < f.settings->num_sparks; i++) {
        painter.draw(f.sparks[i]);
        count_down_life(f, i);
    }

    // Unlocks ahead of the scope's end; the destructor then finds fLocked false and does nothing.
    direct.release();
    if (blending)
        view->SetDrawingMode(B_OP_COPY);
}
