/*
 * Works out how many device pixels a surface's units cover and tells the compositor how a buffer
 * of that size maps back. Registry, output, surface and fractional-scale events only store what
 * they carry; nothing is pushed to the window, which sees a new scale when it next asks. A
 * fractional scale, once told, outranks the integer one drawn from the outputs. The constructor
 * gathers the outputs, track() then ties the object to one surface, and present_as() does nothing
 * before that. The last function uses the same output data to size a window before it opens.
 */
#include "wayland/wayland_scale.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

// wl_output.scale since version 2, wl_output.release since 3.
constexpr uint32_t output_version = 3;
constexpr uint32_t output_release_since = 3;
constexpr int32 units_120 = 120;

// Binding above the offered version is a protocol error, and binding above the known one could
// bring events the listener has no entry for. An offer of 4 binds as 3, an offer of 2 stays 2.
uint32_t version_of(uint32_t offered, uint32_t known) { return std::min(offered, known); }

// The enum counts quarter turns in its low two bits and adds 4 for a flip, so the odd values 1, 3,
// 5 and 7 are those that swap width and height.
bool turned(int32_t transform)
{
    // 90 and 270 degrees, flipped or not.
    return (transform & 1) != 0;
}

} // namespace

// The defaults stand until events replace them: scale 1 suits an output too old to send one, and a
// mode of 0 marks an output that smallest_output() must skip.
struct WaylandScale::Output {
    uint32_t name = 0;
    wl_output* output = nullptr;
    int32 scale = 1;
    int32 mode_width = 0; // device pixels, before the output's rotation
    int32 mode_height = 0;
    int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

// The data pointer differs by listener: the output listener gets its own Output, the others get
// the WaylandScale. A handler must use the matching cast, as nothing checks it.
struct WaylandScale::Handlers {
    static WaylandScale& of(void* data) { return *static_cast<WaylandScale*>(data); }
    static Output& output_of(void* data) { return *static_cast<Output*>(data); }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        WaylandScale& s = of(data);
        if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, version_of(version, output_version)));
            // The listener keeps this raw pointer, which stays good when fOutputs grows because
            // the vector moves only the owning pointers.
            wl_output_add_listener(o->output, &output_listener, o.get());
            s.fOutputs.push_back(std::move(o));
        } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0
            && s.fFractionalManager == nullptr) {
            s.fFractionalManager.reset(static_cast<wp_fractional_scale_manager_v1*>(
                wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1)));
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && s.fViewporter == nullptr) {
            s.fViewporter.reset(
                static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1)));
        }
    }
    static void global_remove(void* data, wl_registry*, uint32_t name)
    {
        WaylandScale& s = of(data);
        const auto gone = std::find_if(s.fOutputs.begin(), s.fOutputs.end(),
            [name](const std::unique_ptr<Output>& o) { return o->name == name; });
        if (gone == s.fOutputs.end())
            return;
        // fEntered holds bare pointers, so the entry goes before the proxy it names is destroyed.
        std::erase(s.fEntered, (*gone)->output);
        wl_output_destroy((*gone)->output);
        s.fOutputs.erase(gone);
    }

    static void geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
        int32_t transform)
    {
        output_of(data).transform = transform;
    }
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
    {
        // A compositor may list modes that are not in use; only the current one gives the output's
        // size.
        if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
            return;
        output_of(data).mode_width = width;
        output_of(data).mode_height = height;
    }
    static void done(void*, wl_output*) {}
    // At least 1, since smallest_output() divides by it.
    static void scale(void* data, wl_output*, int32_t factor) { output_of(data).scale = std::max(1, factor); }
    // The name and description events begin with version 4 and outputs are bound at 3 at most, so
    // these two only fill the listener's slots.
    static void output_name(void*, wl_output*, const char*) {}
    static void description(void*, wl_output*, const char*) {}

    static void enter(void* data, wl_surface*, wl_output* output)
    {
        WaylandScale& s = of(data);
        if (std::find(s.fEntered.begin(), s.fEntered.end(), output) == s.fEntered.end())
            s.fEntered.push_back(output);
    }
    static void leave(void* data, wl_surface*, wl_output* output) { std::erase(of(data).fEntered, output); }

    static void preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale)
    {
        // In 120ths, so 180 means 1.5. Nothing sets it back to 0, so integer_scale() is out of use
        // from the first such event.
        of(data).fPreferred120 = int32(scale);
    }

    static const wl_registry_listener registry_listener;
    static const wl_output_listener output_listener;
    static const wl_surface_listener surface_listener;
    static const wp_fractional_scale_v1_listener fractional_listener;
};

const wl_registry_listener WaylandScale::Handlers::registry_listener { global, global_remove };
const wl_output_listener WaylandScale::Handlers::output_listener { geometry, mode, done, scale, output_name,
    description };
const wl_surface_listener WaylandScale::Handlers::surface_listener { enter, leave };
const wp_fractional_scale_v1_listener WaylandScale::Handlers::fractional_listener { preferred_scale };

WaylandScale::WaylandScale(wl_display* display) : fDisplay(display)
{
    fRegistry.reset(wl_display_get_registry(fDisplay));
    wl_registry_add_listener(fRegistry.get(), &Handlers::registry_listener, this);
    // The globals, then what the outputs tell of themselves. A compositor
    // that hung up is the window's to report.
    wl_display_roundtrip(fDisplay);
    wl_display_roundtrip(fDisplay);
}

WaylandScale::~WaylandScale() { release(); }

void WaylandScale::release()
{
    fViewport.reset();
    fFractional.reset();
    fViewporter.reset();
    fFractionalManager.reset();
    for (const std::unique_ptr<Output>& o : fOutputs) {
        // The release request exists from version 3 on; an older output can only have its client
        // side freed. The Output records are cleared after this loop, as they are the listeners'
        // data.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(o->output)) >= output_release_since)
            wl_output_release(o->output);
        else
            wl_output_destroy(o->output);
    }
    fOutputs.clear();
    fRegistry.reset();
}

void WaylandScale::track(wl_surface* surface)
{
    fSurface = surface;
    // A proxy takes one listener only, and a surface one viewport, so this is called once for a
    // surface that has no listener yet.
    wl_surface_add_listener(fSurface, &Handlers::surface_listener, this);
    if (fViewporter != nullptr)
        fViewport.reset(wp_viewporter_get_viewport(fViewporter.get(), fSurface));
    // A fractional scale is told through the viewport only.
    if (fFractionalManager != nullptr && fViewport != nullptr) {
        fFractional.reset(wp_fractional_scale_manager_v1_get_fractional_scale(fFractionalManager.get(), fSurface));
        wp_fractional_scale_v1_add_listener(fFractional.get(), &Handlers::fractional_listener, this);
    }
}

// Straddling outputs of scale 1 and 2 gives 2. Before any enter, an expected output of scale 1
// gives 1 even if another has 2. With no outputs the result is 1.
int32 WaylandScale::integer_scale() const
{
    int32 entered = 0;
    int32 expected = 0;
    int32 any = 1;
    for (const std::unique_ptr<Output>& o : fOutputs) {
        any = std::max(any, o->scale);
        if (o->name == fExpected)
            expected = o->scale;
        if (std::find(fEntered.begin(), fEntered.end(), o->output) != fEntered.end())
            entered = std::max(entered, o->scale);
    }
    if (entered > 0)
        return entered;
    return expected > 0 ? expected : any;
}

int32 WaylandScale::scale_120() const { return fPreferred120 > 0 ? fPreferred120 : integer_scale() * units_120; }

void WaylandScale::device_size(int32 width, int32 height, int32* device_width, int32* device_height) const
{
    // Rounded as the compositor rounds a viewport's size back: half away
    // from zero.
    const int32 s = scale_120();
    *device_width = int32((int64_t(width) * s + units_120 / 2) / units_120);
    *device_height = int32((int64_t(height) * s + units_120 / 2) / units_120);
}

// A 3840x2160 output at scale 2 counts as 1920x1080 and beats a turned 1920x1200 one at scale 1,
// which counts as 1200x1920. The results are written only when an output is found.
bool WaylandScale::smallest_output(int32* width, int32* height, int32* scale_120) const
{
    bool found = false;
    for (const std::unique_ptr<Output>& o : fOutputs) {
        if (o->mode_width <= 0 || o->mode_height <= 0)
            continue;
        int32 w = o->mode_width / o->scale;
        int32 h = o->mode_height / o->scale;
        if (turned(o->transform))
            std::swap(w, h);
        if (!found || int64_t(w) * h < int64_t(*width) * *height) {
            *width = w;
            *height = h;
            *scale_120 = o->scale * units_120;
            found = true;
        }
    }
    return found;
}

// A 1600x1200 buffer for 800x600 units is exactly twice the size, so buffer scale 2 is enough. A
// 1202x900 buffer for 801x600 is no whole multiple, so the viewport gets 801x600 and the buffer
// scale returns to 1.
void WaylandScale::present_as(int32 buffer_width, int32 buffer_height, int32 width, int32 height)
{
    if (fSurface == nullptr || width <= 0 || height <= 0)
        return;
    int32 buffer_scale = 1;
    int32 view_width = -1; // -1 unsets the viewport's size
    int32 view_height = -1;
    const int32 k = buffer_width / width;
    if (k >= 1 && buffer_width == width * k && buffer_height == height * k) {
        buffer_scale = k;
    } else if (fViewport != nullptr) {
        view_width = width;
        view_height = height;
    } else {
        // Without a viewport the nearest whole scale is what can be told.
        buffer_scale = std::max(1, int32(std::lround(double(buffer_width) / width)));
    }
    if (buffer_scale != fBufferScale) {
        wl_surface_set_buffer_scale(fSurface, buffer_scale);
        fBufferScale = buffer_scale;
    }
    // Going back to a whole scale sends -1 x -1 here, without which the old destination size would
    // stay in force.
    if (fViewport != nullptr && (view_width != fViewportWidth || view_height != fViewportHeight)) {
        wp_viewport_set_destination(fViewport.get(), view_width, view_height);
        fViewportWidth = view_width;
        fViewportHeight = view_height;
    }
}

namespace {

// What a title bar and the desktop's panels may take of an output.
constexpr int32 title_allowance = 48;

} // namespace

// On a 3840x2160 output at scale 2 the room is 1920x1032 units: a 1600x1200 window is too tall,
// but at one device pixel each it takes 800x600 and fits.
void fitted_window_size(const WaylandScale& scale, int32 width, int32 height, int32* fitted_width, int32* fitted_height)
{
    *fitted_width = width;
    *fitted_height = height;
    int32 output_width = 0;
    int32 output_height = 0;
    int32 s = units_120;
    if (!scale.smallest_output(&output_width, &output_height, &s))
        return;
    const int32 room_width = std::max(1, output_width);
    // The floor of 1 keeps the room positive on an output no taller than the allowance.
    const int32 room_height = std::max(1, output_height - title_allowance);
    if (width <= room_width && height <= room_height)
        return;
    // Rounded up, so that the units cover every pixel: 1001 pixels at scale 2 need 501 units.
    const int32 device_width = int32((int64_t(width) * units_120 + s - 1) / s);
    const int32 device_height = int32((int64_t(height) * units_120 + s - 1) / s);
    if (device_width <= room_width && device_height <= room_height) {
        *fitted_width = device_width;
        *fitted_height = device_height;
        return;
    }
    // One factor for both sides keeps the proportions, and cutting off the fraction keeps the
    // result within the room. With 1024x720 of room, 1600x1440 shrinks by 0.5 to 800x720.
    const double shrink = std::min(double(room_width) / width, double(room_height) / height);
    *fitted_width = std::max(1, int32(width * shrink));
    *fitted_height = std::max(1, int32(height * shrink));
}
