/*
 * Runs a screen saver that animates a swarm of sparks, each with a fading trail. Settings come
 * from the saved message, may be changed by the panel while drawing goes on, and are written back
 * by SaveState. Draw takes one reading of them a frame, then resets the swarm if due, steps it and
 * renders it. The host's frame buffer descriptions arrive through DirectConnected and decide
 * whether a frame can bypass the view.
 */
#include "moteswarm.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "config_view.h"
#include "render_pass.h"
#include "settings.h"

namespace {

constexpr bigtime_t tick_size = tick_usecs;

// Reads a setting that the panel may be changing. The const_cast is there because atomic_ref wants
// a non-const object; nothing is written through it.
template <typename T> T load(const T& setting)
{
    return std::atomic_ref<T>(const_cast<T&>(setting)).load(std::memory_order_relaxed);
}

} // namespace

Moteswarm::Moteswarm(BMessage* message, image_id image) : BScreenSaver(message, image)
{
    // Without a message, lookups in the empty one fail and the defaults apply.
    const BMessage empty;
    const BMessage& m = message != nullptr ? *message : empty;
    if (m.FindInt32("num_sparks", &num_sparks) != B_OK)
        num_sparks = default_num_sparks;
    // An out-of-range value becomes the default, not the nearest limit.
    if (num_sparks < min_num_sparks || num_sparks > max_num_sparks)
        num_sparks = default_num_sparks;
    if (m.FindInt32("trail_length", &trail_length) != B_OK)
        trail_length = default_trail_length;
    if (trail_length < min_trail_length || trail_length > max_trail_length)
        trail_length = default_trail_length;
    if (m.FindFloat("gravity", &gravity) != B_OK)
        gravity = default_gravity;
    // A non-number would fail every reset test and restart the swarm on
    // every frame, leaving the screen black.
    if (double(gravity) < min_gravity || double(gravity) > max_gravity || std::isnan(gravity))
        gravity = default_gravity;
    if (m.FindBool("blending", &blending) != B_OK)
        blending = default_blending;
    // Gives init_spark a valid trail length before the first Draw.
    frame_settings = read_settings();
}

Moteswarm::~Moteswarm() = default;

status_t Moteswarm::StartSaver(BView*, bool)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetTickSize(tick_size);
    direct_disable(direct);
    return B_OK;
}

Settings Moteswarm::read_settings() const
{
    return Settings { load(num_sparks), load(trail_length), load(gravity), load(blending) };
}

void Moteswarm::init_spark(int index, float width, float height)
{
    spawn_spark(sparks[index], frame_settings.trail_length, width, height);
}

void Moteswarm::reset(BView* view, const FrameGeometry& g)
{
    // Later frames are compared with the settings this reset used.
    record_reset(reset_record, frame_settings);
    view->SetLowColor(rgb_color { 0, 0, 0, 255 });
    view->FillRect(view->Bounds(), B_SOLID_LOW);
    for (int32 i = 0; i < frame_settings.num_sparks; i++)
        init_spark(i, g.view_width, g.view_height);
}

void Moteswarm::Draw(BView* view, int32 frame)
{
    frame_settings = read_settings();
    const Settings& s = frame_settings;

    const BRect bounds = view->Bounds();
    // BRect edges are inclusive: a view 1024 pixels wide gives 1023 here.
    const FrameGeometry g = frame_geometry(bounds.right - bounds.left, bounds.bottom - bounds.top, s.gravity);
    if (s.blending)
        direct_disable(direct);
    const AddressMap addresses = address_map(direct);

    if (frame == 0)
        build_color_tables(color_tables);
    if (reset_due(frame, s, reset_record))
        reset(view, g);

    // Must follow the reset, so that new sparks are spawned before they are stepped.
    step_swarm(sparks, s, g, addresses);

    render_pass(RenderFrame { view, &g, &s, sparks, &direct, &color_tables,
        [this, &g](int32 i) { init_spark(i, g.view_width, g.view_height); } });
}

void Moteswarm::DirectConnected(direct_buffer_info* info) { direct_connected(direct, info); }

void Moteswarm::StartConfig(BView* view)
{
    // The panel gets the members' addresses, so its changes show from the next frame's reading.
    config_view = new ConfigView(view->Bounds(), "configs", &num_sparks, &trail_length, &gravity, &blending);
    view->AddChild(config_view);
}

status_t Moteswarm::SaveState(BMessage* into) const
{
    const Settings s = read_settings();
    into->AddInt32("num_sparks", s.num_sparks);
    into->AddInt32("trail_length", s.trail_length);
    into->AddFloat("gravity", s.gravity);
    into->AddBool("blending", s.blending);
    return B_OK;
}
