#pragma once

#include <SupportDefs.h>

#include "spark.h"
#include "swarm_limits.h"

// One reading of the four settings, taken at the start of a frame and used by
// every phase of it.
struct Settings {
    int32 num_sparks;
    int32 trail_length;
    float gravity;
    bool blending;
};

// The settings at the last restart of the swarm.
struct ResetRecord {
    int32 last_num_sparks = 0;
    int32 last_trail_length = 0;
    float last_gravity = 0;
    bool last_blending = false;
};

// Worked out from the view's bounds at the start of every frame.
struct FrameGeometry {
    float view_width;  // right - left of the bounds
    float view_height; // bottom - top of the bounds
    int32 block_w;
    int32 block_h;
    float scale_x; // field units to pixels
    float scale_y;
    float interaction_range_sq;
};

// How a new trail point's frame-buffer address is formed this frame.
struct AddressMap {
    uint8* bits = nullptr;
    int32 bytes_per_row = 0;
    int32 pixel_size = 0;
    uint32 generation = 0;
    bool enabled = false; // false: no address is recorded
};

FrameGeometry frame_geometry(float view_width, float view_height, float gravity);

// Frame 0 always restarts; later frames when any setting differs from the
// record (a non-number gravity differs from everything).
bool reset_due(int32 frame, const Settings& settings, const ResetRecord& record);
void record_reset(ResetRecord& record, const Settings& settings);

// Every pair within range pushes both of its sparks, weighted by the partner's life.
void interact(Spark* sparks, int32 count, float gravity, float interaction_range_sq);

// Steering, speed limits, motion and the new trail point of one spark.
void update_spark(Spark& spark, const FrameGeometry& geometry, const AddressMap& addresses);

// The simulation's half of a frame, as the saver runs it: the interaction of
// the first settings.num_sparks sparks, then the update of each.
void step_swarm(Spark* sparks, const Settings& settings, const FrameGeometry& geometry, const AddressMap& addresses);

// The address of pixel (x, y); formed for off-screen points too, never
// dereferenced for them.
inline __attribute__((always_inline)) uint8* pixel_address(const AddressMap& map, int32 x, int32 y)
{
    const intptr_t offset = intptr_t(x) * map.pixel_size + intptr_t(y) * map.bytes_per_row;
    return reinterpret_cast<uint8*>(reinterpret_cast<uintptr_t>(map.bits) + uintptr_t(offset));
}
