/*
 * Plays the saver's frame on a scene's own screen. The constructor joins view, screen and, where
 * asked for, the direct buffer; start then has to fill the tables and the swarm before the first
 * step. Each step refreshes the geometry and moves the sparks, and render draws the state it left.
 * drawn_bytes only reads that state, so it belongs between the two.
 */
#include "scene_run.h"

#include <cstdlib>

#include "pixel_format.h"

SceneRun::SceneRun(const SceneSetup& scene)
    : screen(scene.width, scene.height, scene.format),
      view(BRect(0, 0, scene.width - 1, scene.height - 1), "saver", B_FOLLOW_ALL, B_WILL_DRAW),
      settings { scene.num_sparks, scene.trail_length, scene.gravity, scene.blending },
      sparks(static_cast<size_t>(scene.num_sparks))
{
    screen.attach(&view);
    const BRect bounds = view.Bounds();
    // BRect edges are inclusive: a scene 1024 wide passes 1023 here.
    geometry = frame_geometry(bounds.right - bounds.left, bounds.bottom - bounds.top, scene.gravity);
    if (scene.direct && !scene.blending) {
        const direct_buffer_info info = screen.pixels().Describe(B_DIRECT_START);
        direct_connected(direct, &info);
    }
}

// Runs before the members are destroyed, so view and screen both still exist.
SceneRun::~SceneRun() { screen.detach(&view); }

void SceneRun::start(unsigned seed)
{
    std::srand(seed);
    build_color_tables(tables);
    view.SetLowColor(rgb_color { 0, 0, 0, 255 });
    view.FillRect(view.Bounds(), B_SOLID_LOW);
    for (Spark& s : sparks)
        spawn_spark(s, settings.trail_length, geometry.view_width, geometry.view_height);
}

void SceneRun::step()
{
    const BRect bounds = view.Bounds();
    geometry = frame_geometry(bounds.right - bounds.left, bounds.bottom - bounds.top, settings.gravity);
    const AddressMap addresses = address_map(direct);
    // Every velocity is settled before the first spark moves, so all pairs are judged on the same
    // positions.
    interact(sparks.data(), settings.num_sparks, settings.gravity, geometry.interaction_range_sq);
    for (Spark& s : sparks)
        update_spark(s, geometry, addresses);
}

void SceneRun::render()
{
    // The pass holds a raw pointer into sparks while the callback respawns entries in place, so
    // the vector must not be resized meanwhile.
    render_pass(RenderFrame { &view, &geometry, &settings, sparks.data(), &direct, &tables, [this](int32 i) {
                                 spawn_spark(sparks[static_cast<size_t>(i)], settings.trail_length, geometry.view_width,
                                     geometry.view_height);
                             } });
}

double SceneRun::drawn_bytes() const
{
    const FrameGeometry& g = geometry;
    const float max_x = g.view_width - float(g.block_w);
    const float max_y = g.view_height - float(g.block_h);
    double points = 0;
    for (const Spark& s : sparks) {
        // Index of the oldest point, wrapped by the mask: were that 127, head 5 and count 24 would
        // give 109, and the walk would run 109 to 127, then 0 to 4.
        int32 k = (s.head - s.trail_count) & trail_ring_mask;
        for (int32 j = 0; j < s.trail_count; j++, k = (k + 1) & trail_ring_mask) {
            const int32 x = s.trail_x[k];
            const int32 y = s.trail_y[k];
            points += x >= 0 && float(x) <= max_x && y >= 0 && float(y) <= max_y;
        }
    }
    const bool direct_frame = direct.direct_ok && !settings.blending;
    const double pixels = direct_frame ? double(g.block_w) * g.block_h : double(g.block_w + 1) * (g.block_h + 1);
    return points * pixels * bytes_per_pixel(screen.pixels().Format());
}
