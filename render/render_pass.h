#pragma once

#include <functional>

#include <View.h>

#include "color_tables.h"
#include "direct_access.h"
#include "step.h"

// What one pass draws, and with what.
struct RenderFrame {
    BView* view;
    const FrameGeometry* geometry;
    const Settings* settings; // the frame's one reading
    Spark* sparks;
    DirectAccess* direct;
    const ColorTables* tables;
    // Spawns spark i again once its trail has faded away.
    std::function<void(int32)> respawn;
};

// Waits for the retrace, draws every live spark's trail from its oldest point
// to its newest, straight into the frame buffer when it can or else through
// the view, and runs each spark's life countdown.
void render_pass(const RenderFrame& frame);
