#pragma once

#include <optional>
#include <string>
#include <vector>

#include <SupportDefs.h>

struct _XDisplay;

// The monitors of an X display, where its screen spans more than one: as
// Xinerama gives them (from RandR's monitors on a server that has them), or
// the whole screen where it is not active.
struct XMonitor {
    int32 x;
    int32 y;
    int32 width;
    int32 height;

    bool operator==(const XMonitor&) const = default;
};

std::vector<XMonitor> x_monitors(_XDisplay* display);

// A monitor's name for the command line, "WxH+X+Y", and back: X gives
// monitors no names of their own, and one whose place changes is another.
std::string monitor_name(const XMonitor& monitor);
std::optional<XMonitor> monitor_from_name(const std::string& name);

// Asks the window manager, before `window` is mapped, to show it full
// screen: on the monitor it is placed on.
void ask_for_full_screen(_XDisplay* display, unsigned long window);
