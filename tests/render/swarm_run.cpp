/*
 * Runs a whole swarm on a screen in memory. start() comes first, since it spawns the sparks; then
 * step() advances them and render() draws them, both using the same geometry and direct-access
 * state. Sparks that the pass reports back are respawned in place.
 */
#include "swarm_run.h"

#include <cstdlib>

#include "render_stage.h"

SwarmRun::SwarmRun(int32 width, int32 height, color_space format, int32 bytes_per_row, const Settings& s)
    : display(width, height, format, bytes_per_row), screen(display.Pixels()),
      view(BRect(0, 0, width - 1, height - 1), "swarm", B_FOLLOW_ALL, B_WILL_DRAW), settings(s),
      sparks(static_cast<size_t>(s.num_sparks))
{
    emulation::attach(&view, &display);
    const BRect bounds = view.Bounds();
    geometry = frame_geometry(bounds.right - bounds.left, bounds.bottom - bounds.top, s.gravity);
    build_color_tables(tables);
}

SwarmRun::~SwarmRun() { emulation::attach(&view, nullptr); }

void SwarmRun::start(unsigned seed)
{
    std::srand(seed);
    for (Spark& s : sparks)
        spawn_spark(s, settings.trail_length, geometry.view_width, geometry.view_height);
}

// The address map is fetched at each step, so a connect() reaches the addresses from the next step
// on.
void SwarmRun::step() { step_swarm(sparks.data(), settings, geometry, address_map(direct)); }

void SwarmRun::render()
{
    // Respawning overwrites the element without resizing the vector, so the pointer handed to the
    // pass stays valid.
    render_pass(RenderFrame { &view, &geometry, &settings, sparks.data(), &direct, &tables, [this](int32 i) {
                                 respawns++;
                                 spawn_spark(sparks[static_cast<size_t>(i)], settings.trail_length, geometry.view_width,
                                     geometry.view_height);
                             } });
}

void SwarmRun::connect(uint32 state)
{
    const direct_buffer_info info = describe(screen, state);
    direct_connected(direct, &info);
}
