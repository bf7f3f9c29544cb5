#include "direct_trail.h"

#include <cassert>

namespace {

template <int32 pixel_size, int32 block_w>
inline void write_block(const BlockWriter& w, uint8* address, uint32 pixel)
{
    fill_block_as<pixel_size, block_w>(w, address, pixel);
}

#include "direct_trail.inl"

// Empty blocks, or no place for them: the walk draws nothing.
void draw_no_trail(const DirectWalk&, const Spark&) {}

} // namespace

bool trail_kernel_available(TrailKernel kernel)
{
#if defined(__x86_64__)
    if (kernel == TrailKernel::wide) {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }
    return true;
#else
    return kernel == TrailKernel::narrow;
#endif
}

DirectTrail direct_trail_for(const BlockWriter& w, const Places& places, TrailKernel kernel)
{
    assert(trail_kernel_available(kernel) && "trail kernel that this processor cannot run");
    if (w.block_w <= 0 || w.block_h <= 0 || places.empty)
        return &draw_no_trail;
#if defined(__x86_64__)
    // Rows of 32 bytes or more gain a 32-byte store.
    if (kernel == TrailKernel::wide && w.pixel_size == 4 && w.block_w >= 8)
        return direct_trail_wide::trail_for(w.block_w);
#endif
    return with_block_shape(w.pixel_size, w.block_w, []<int32 pixel_size, int32 block_w>() {
        return DirectTrail(&draw_direct_trail<pixel_size, block_w>);
    });
}

DirectTrail direct_trail_for(const BlockWriter& w, const Places& places)
{
    static const TrailKernel best
        = trail_kernel_available(TrailKernel::wide) ? TrailKernel::wide : TrailKernel::narrow;
    return direct_trail_for(w, places, best);
}
