#pragma once

#include <SupportDefs.h>

// The bytes per row of pixels whose memory the host lays out itself: a row
// of `width` pixels, one cache line longer where that is a multiple of
// 4 KiB. Rows a multiple of 4 KiB apart put a column of pixels in one set of
// the caches, and a saver's blocks are stacked down the columns: drawn
// directly, a frame of many long trails takes a quarter longer at 1024 x 768
// and 2048 x 1152 on such rows. Rows 1 or 2 KiB apart (1280, 2560 and 3840
// pixels) measure no slower, and keep their length. bench/stride_bench
// measures it per screen size.
inline constexpr int32 row_cache_line = 64;
inline constexpr int32 aliasing_row_bytes = 4096;

inline int32 unaliased_stride(int32 width, int32 pixel_size)
{
    const int32 row = width * pixel_size;
    return row % aliasing_row_bytes == 0 ? row + row_cache_line : row;
}
