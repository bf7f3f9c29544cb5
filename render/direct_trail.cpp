// The trail walk of a direct frame, built once for each instruction set that
// Highway targets: hwy/foreach_target.h includes this file again for each,
// inside that set's namespace, and the processor's best is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "direct_trail.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cassert>

#include "direct_trail.h"

HWY_BEFORE_NAMESPACE();
namespace direct_trail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// 32 bytes a store where the instruction set has such registers.
using Wide = hn::CappedTag<uint8, 32>;
constexpr bool has_wide_rows = hn::MaxLanes(Wide()) == 32;

// A row of 32 bytes or more: 32-byte stores, the last ending at the row's
// end, or a 16-byte one there where that is enough.
HWY_INLINE void write_wide_row(uint8* row, int32 bytes, hn::Vec<Wide> pixels)
{
    const Wide d;
    const hn::Half<Wide> half;
    hn::StoreU(pixels, d, row);
    if (bytes <= 48) {
        hn::StoreU(hn::LowerHalf(half, pixels), half, row + bytes - 16);
        return;
    }
    for (int32 offset = 32; offset + 32 < bytes; offset += 32)
        hn::StoreU(pixels, d, row + offset);
    hn::StoreU(pixels, d, row + bytes - 32);
}

// The block as fill_block_as writes it, row by row; wide only for four-byte
// pixels in blocks at least 8 wide.
template <int32 pixel_size, int32 block_w, bool wide>
HWY_INLINE void write_block(const BlockWriter& w, uint8* address, uint32 pixel)
{
    if constexpr (wide) {
        static_assert(pixel_size == 4 && has_wide_rows);
        assert(inside_window(w, address) && "block outside the frame buffer's window");
        const hn::Repartition<uint32, Wide> words;
        const hn::Vec<Wide> pixels = hn::BitCast(Wide(), hn::Set(words, pixel));
        const int32 bytes = (block_w > 0 ? block_w : w.block_w) * pixel_size;
        for (int32 r = 0; r < w.block_h; r++)
            write_wide_row(address + intptr_t(r) * w.bytes_per_row, bytes, pixels);
    } else {
        fill_block_as<pixel_size, block_w>(w, address, pixel);
    }
}

// One spark's trail, the block write for the frame's pixel size and block
// width inlined.
template <int32 pixel_size, int32 block_w, bool wide> void draw_direct_trail(const DirectWalk& t, const Spark& s)
{
    // Copies: the byte stores of the blocks might alias anything the
    // compiler cannot see is local, and it would read it all again.
    const BlockWriter writer = t.writer;
    const Places places = t.places;
    const AddressMap addresses = t.addresses;
    const PixelWords words = t.words;
    const Rgb step = s.color_step;
    const int32 count = s.trail_count;
    assert(count >= 0 && count <= trail_ring_size && "trail longer than its ring");
    // A recorded address is used only if it was formed under the description
    // in force; any other point is placed from its coordinates.
    const bool same_description = s.addr_generation == addresses.generation;
    int32 k = (s.head - count) & trail_ring_mask;
    Rgb ramp {};
    for (int32 j = 0; j < count; j++) {
        const int32 x = s.trail_x[k];
        const int32 y = s.trail_y[k];
        if (places.contains(x, y)) {
            const int32 age = (s.head - k) & trail_ring_mask;
            uint8* address = same_description && age < s.addr_valid ? s.trail_addr[k] : pixel_address(addresses, x, y);
            write_block<pixel_size, block_w, wide>(writer, address, words.word<pixel_size>(ramp));
        }
        next_color(ramp, step);
        k = (k + 1) & trail_ring_mask;
    }
}

DirectTrail trail_for(const BlockWriter& w)
{
    if constexpr (has_wide_rows) {
        // Rows of 32 bytes or more gain a 32-byte store; the common widths
        // of at least 8 pixels as constants.
        if (w.pixel_size == 4 && w.block_w >= 8) {
            switch (w.block_w) {
            case 9: return &draw_direct_trail<4, 9, true>;
            case 12: return &draw_direct_trail<4, 12, true>;
            case 18: return &draw_direct_trail<4, 18, true>;
            default: return &draw_direct_trail<4, 0, true>;
            }
        }
    }
    return with_block_shape(w.pixel_size, w.block_w,
        []<int32 pixel_size, int32 block_w>() { return DirectTrail(&draw_direct_trail<pixel_size, block_w, false>); });
}

} // namespace HWY_NAMESPACE
} // namespace direct_trail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace direct_trail {

HWY_EXPORT(trail_for);

namespace {

// Empty blocks, or no place for them: the walk draws nothing.
void draw_no_trail(const DirectWalk&, const Spark&) {}

} // namespace

DirectTrail best_trail_for(const BlockWriter& w, const Places& places)
{
    if (w.block_w <= 0 || w.block_h <= 0 || places.empty)
        return &draw_no_trail;
    return HWY_DYNAMIC_DISPATCH(trail_for)(w);
}

} // namespace direct_trail

DirectTrail direct_trail_for(const BlockWriter& w, const Places& places)
{
    return direct_trail::best_trail_for(w, places);
}
#endif
