/*
 * Keeps a list of the desktop's outputs by following a registry. Each wl_output global gets an
 * Output entry, which its own listener fills with a name and marks done; a removed global loses
 * its entry and leaves its name in fGone. The constructor makes two roundtrips so that the list is
 * filled when it returns, and later changes arrive whenever the default queue is dispatched. The
 * lookups pass over entries that are not yet done.
 */
#include "wayland/wayland_outputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "wayland/wlr_layer_shell.h"

namespace {

// wl_output.name came with version 4.
constexpr uint32_t output_version = 4;
constexpr uint32_t named_output_version = 4;

} // namespace

// The listeners carry two kinds of `data`: the registry's gets the WaylandOutputs, an output's
// gets its own Output. of() and output() must be used accordingly, as the casts check nothing.
struct WaylandOutputs::Handlers {
    static WaylandOutputs& of(void* data) { return *static_cast<WaylandOutputs*>(data); }
    static Output& output(void* data) { return *static_cast<Output*>(data); }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        WaylandOutputs& o = of(data);
        if (std::strcmp(interface, wl_output_interface.name) == 0) {
            // The global's number serves as a name until a name event replaces it: global 7 starts
            // as "#7", and stays so on a compositor older than version 4.
            auto added = std::make_unique<Output>(Output { name, "#" + std::to_string(name), nullptr });
            added->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, output_version)));
            // Without names an output is known by its global alone, and is
            // described as soon as it is bound.
            added->done = version < named_output_version;
            // The listener keeps the address of the Output itself. The entries are held by pointer
            // so that growing or erasing from the vector does not move them.
            wl_output_add_listener(added->output, &output_listener, added.get());
            o.fOutputs.push_back(std::move(added));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && o.fLayerShell == nullptr) {
            o.fLayerShell.reset(static_cast<wl_proxy*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface,
                std::min(version, layer_shell_version))));
        }
    }
    static void global_remove(void* data, wl_registry*, uint32_t name)
    {
        WaylandOutputs& o = of(data);
        const auto found = std::find_if(o.fOutputs.begin(), o.fOutputs.end(),
            [name](const std::unique_ptr<Output>& output) { return output->global == name; });
        // The registry announces the removal of other kinds of global here too, and those match no
        // entry.
        if (found == o.fOutputs.end())
            return;
        // The name is copied before the entry is erased. Names are not taken out of fGone again,
        // so gone() stays true for one even when an output of that name returns, while described()
        // finds the new one.
        o.fGone.push_back((*found)->name);
        wl_output_destroy((*found)->output);
        o.fOutputs.erase(found);
    }

    // The events that are of no interest still need a handler, as libwayland aborts on an event
    // whose listener entry is null.
    static void geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
        int32_t)
    {
    }
    static void mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
    // Ends a group of events, so the name is settled by now. It comes again after later changes,
    // which does no harm.
    static void done(void* data, wl_output*) { output(data).done = true; }
    static void scale(void*, wl_output*, int32_t) {}
    static void name(void* data, wl_output*, const char* name) { output(data).name = name; }
    static void description(void*, wl_output*, const char*) {}

    static const wl_registry_listener registry_listener;
    static const wl_output_listener output_listener;
};

const wl_registry_listener WaylandOutputs::Handlers::registry_listener { global, global_remove };
const wl_output_listener WaylandOutputs::Handlers::output_listener { geometry, mode, done, scale, name, description };

WaylandOutputs::WaylandOutputs(wl_display* display) : fDisplay(display)
{
    fRegistry.reset(wl_display_get_registry(display));
    wl_registry_add_listener(fRegistry.get(), &Handlers::registry_listener, this);
    // The globals, then the outputs' descriptions.
    roundtrip();
    // The outputs are bound while the first roundtrip is handled, so the events that answer those
    // binds are sure to be in only after a second one.
    roundtrip();
}

WaylandOutputs::~WaylandOutputs()
{
    // Output holds a plain pointer, not a handle, so each one is destroyed by hand.
    for (const std::unique_ptr<Output>& o : fOutputs)
        wl_output_destroy(o->output);
    fLayerShell.reset();
    fRegistry.reset();
}

void WaylandOutputs::roundtrip()
{
    if (wl_display_roundtrip(fDisplay) < 0)
        throw std::runtime_error(std::string("the Wayland compositor hung up: ") + std::strerror(errno));
}

std::vector<std::string> WaylandOutputs::names() const
{
    std::vector<std::string> names;
    for (const std::unique_ptr<Output>& o : fOutputs) {
        if (o->done)
            names.push_back(o->name);
    }
    return names;
}

const WaylandOutputs::Output* WaylandOutputs::described(const std::string& name) const
{
    for (const std::unique_ptr<Output>& o : fOutputs) {
        if (o->done && o->name == name)
            return o.get();
    }
    return nullptr;
}

// The result is borrowed: it is destroyed once the output's removal is dispatched, so look it up
// again after dispatching.
wl_output* WaylandOutputs::find(const std::string& name) const
{
    const Output* o = described(name);
    return o != nullptr ? o->output : nullptr;
}

bool WaylandOutputs::gone(const std::string& name) const
{
    return std::find(fGone.begin(), fGone.end(), name) != fGone.end();
}
