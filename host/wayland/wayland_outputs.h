#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wayland/wayland_handle.h"

struct wl_display;
struct wl_output;
struct wl_proxy;
struct wl_registry;

// The outputs (screens) of a Wayland desktop, followed as they come and go,
// and its layer shell (zwlr_layer_shell_v1) where it offers one. It listens
// on a registry of its own, on the display's default queue, so that it shares
// a connection with a window without touching the window's listeners; the
// events come in whenever that queue is dispatched.
class WaylandOutputs {
public:
    struct Output {
        uint32_t global;  // the registry's name for it
        std::string name; // the compositor's (HEADLESS-1, DP-2), or "#global" before wl_output 4
        wl_output* output;
        bool done = false; // its first description has come
    };

    // Returns once the outputs there now have been described. Throws
    // std::runtime_error when the compositor hangs up first.
    explicit WaylandOutputs(wl_display* display);
    ~WaylandOutputs();

    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // The outputs described so far, in the order the compositor announced them.
    std::vector<std::string> names() const;
    // The output called `name`, or null when there is none (any more).
    const Output* described(const std::string& name) const;
    wl_output* find(const std::string& name) const;
    // Whether `name` was removed since it was found.
    bool gone(const std::string& name) const;
    wl_proxy* layer_shell() const { return fLayerShell.get(); }

    struct Handlers;

private:
    void roundtrip();

    wl_display* fDisplay;
    WaylandHandle<wl_registry> fRegistry;
    WaylandHandle<wl_proxy> fLayerShell;
    std::vector<std::unique_ptr<Output>> fOutputs; // where their listeners find them
    std::vector<std::string> fGone;
};
