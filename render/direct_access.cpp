/*
 * Keeps the host's latest frame buffer description behind direct_lock and hands out a consistent
 * copy of it. The generation number travels with each copy, so that an address formed under an
 * earlier description can be told from a current one.
 */
#include "direct_access.h"

#include "pixel_format.h"

void direct_connected(DirectAccess& d, const direct_buffer_info* info)
{
    BAutolock lock(d.direct_lock);
    // Counted before the null test, so even a report without a description makes recorded
    // addresses stale.
    d.fb_generation++;
    if (info == nullptr) {
        d.direct_ok = false;
        return;
    }
    d.fb_bits = static_cast<uint8*>(info->bits);
    d.fb_bytes_per_row = info->bytes_per_row;
    d.fb_bits_per_pixel = info->bits_per_pixel;
    d.fb_pixel_format = info->pixel_format;
    d.fb_window_bounds = info->window_bounds;
    const bool stop = (info->buffer_state & B_DIRECT_MODE_MASK) == B_DIRECT_STOP;
    d.direct_ok = !stop && d.fb_bits != nullptr && bytes_per_pixel(d.fb_pixel_format) != 0;
}

void direct_disable(DirectAccess& d)
{
    BAutolock lock(d.direct_lock);
    d.direct_ok = false;
}

AddressMap address_map(DirectAccess& d)
{
    BAutolock lock(d.direct_lock);
    AddressMap map;
    map.enabled = d.direct_ok;
    map.bits = d.fb_bits;
    map.bytes_per_row = d.fb_bytes_per_row;
    map.pixel_size = bytes_per_pixel(d.fb_pixel_format);
    map.generation = d.fb_generation;
    return map;
}
