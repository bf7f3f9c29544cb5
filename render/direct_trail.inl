// The trail walk of a direct frame, included by one file per instruction set
// inside its own namespace. That file defines before it, with internal
// linkage:
//   template <int32 pixel_size, int32 block_w>
//   void write_block(const BlockWriter&, uint8* address, uint32 pixel);
// and everything else that the walk calls is inlined, so that no instruction
// of a wider set reaches code that the linker shares with the rest.

// The block write for the frame's pixel size and block width, inlined.
template <int32 pixel_size, int32 block_w> void draw_direct_trail(const DirectWalk& t, const Spark& s)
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
            uint8* address = same_description && age < s.addr_valid ? s.trail_addr[k]
                                                                    : pixel_address(addresses, x, y);
            write_block<pixel_size, block_w>(writer, address, words.word<pixel_size>(ramp));
        }
        next_color(ramp, step);
        k = (k + 1) & trail_ring_mask;
    }
}
