/*
 * Fills one block through the fill_block_as instance for its shape; empty blocks return early, as
 * that function requires.
 */
#include "block.h"

void fill_block(const BlockWriter& w, uint8* address, Rgb color)
{
    if (w.block_w <= 0 || w.block_h <= 0)
        return;
    const PixelWords words(*w.tables, w.format);
    with_block_shape(w.pixel_size, w.block_w, [&]<int32 pixel_size, int32 block_w>() {
        fill_block_as<pixel_size, block_w>(w, address, words.word<pixel_size>(color));
    });
}
