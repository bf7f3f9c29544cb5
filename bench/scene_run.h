#pragma once

#include <vector>

#include <View.h>

#include "render_pass.h"
#include "scene_screen.h"

// A scene as the bench draws it: the saver's frame (set-up, interaction,
// update, render pass), with the swarm in reach so that the bytes a frame
// draws can be counted. Built only from interfaces the first measured commit
// already had, so that the speed script can build it against that commit.
struct SceneSetup {
    int32 width;
    int32 height;
    color_space format;
    int32 num_sparks;
    int32 trail_length;
    float gravity;
    bool blending;
    bool direct;
};

class SceneRun {
public:
    explicit SceneRun(const SceneSetup& scene);
    ~SceneRun();
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    // Frame 0: the colour tables and the reset onto a black screen.
    void start(unsigned seed);
    void step();
    void render();

    // Bytes of the blocks the next render pass draws: one block per visible
    // trail point, block_w x block_h pixels directly, one more column and row
    // through the view.
    double drawn_bytes() const;

    SceneScreen screen;
    BView view;
    Settings settings;
    FrameGeometry geometry;
    DirectAccess direct;
    ColorTables tables;
    std::vector<Spark> sparks;
};
