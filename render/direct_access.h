#pragma once

#include <atomic>

#include <DirectWindow.h>
#include <Locker.h>

#include "step.h"

// The frame buffer as the host last described it. direct_lock guards every
// field and every write into the frame buffer.
struct DirectAccess {
    uint8* fb_bits = nullptr;
    int32 fb_bytes_per_row = 0;
    uint32 fb_bits_per_pixel = 0;
    color_space fb_pixel_format = B_NO_COLOR_SPACE;
    clipping_rect fb_window_bounds {};
    // Atomic so that the render pass may glance at it before taking the lock.
    std::atomic<bool> direct_ok { false };
    BLocker direct_lock { "direct_lock" };
    // Counts descriptions: an address formed under an earlier one is stale.
    uint32 fb_generation = 0;
};

// Records a new description; direct drawing is on only for a supported format
// with a frame buffer, and not on a stop.
void direct_connected(DirectAccess& direct, const direct_buffer_info* info);

// Clears direct_ok, under the lock.
void direct_disable(DirectAccess& direct);

// The description in force, read under the lock, as the simulation step needs it.
AddressMap address_map(DirectAccess& direct);
