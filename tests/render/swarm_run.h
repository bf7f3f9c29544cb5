#pragma once

#include <vector>

#include <View.h>

#include "emulation/display.h"
#include "render_pass.h"

// A swarm driven by the real engine, frame by frame as the saver drives it,
// on a screen whose memory can be handed over as the frame buffer.
class SwarmRun {
public:
    SwarmRun(int32 width, int32 height, color_space format, int32 bytes_per_row, const Settings& settings);
    ~SwarmRun();
    SwarmRun(const SwarmRun&) = delete;
    SwarmRun& operator=(const SwarmRun&) = delete;

    // Seeds rand() and spawns every live spark: a reset onto the black screen.
    void start(unsigned seed);
    // Interaction and the per-spark update...
    void step();
    // ...then the render pass; the host may change the description in between.
    void render();
    void frame()
    {
        step();
        render();
    }
    // Describes the screen's memory as it is now.
    void connect(uint32 state = B_DIRECT_START);
    // Moves the pixels to new memory holding the same bytes and frees the old.
    void relocate() { display.SetPixels(emulation::FrameBuffer::CopyOf(screen)); }

    emulation::Display display;
    emulation::FrameBuffer& screen; // the display's pixels
    BView view;
    Settings settings;
    FrameGeometry geometry;
    DirectAccess direct;
    ColorTables tables;
    std::vector<Spark> sparks;
    int32 respawns = 0;
};
