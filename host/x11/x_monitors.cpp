/*
 * Turns the screens Xinerama reports into rectangles, writes and parses these as text, and sets a
 * window's full-screen state as a property.
 */
#include "x11/x_monitors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <cstdio>

std::vector<XMonitor> x_monitors(Display* display)
{
    std::vector<XMonitor> monitors;
    int count = 0;
    if (XineramaIsActive(display)) {
        XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
        for (int i = 0; i < count; i++)
            monitors.push_back({ screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height });
        if (screens != nullptr)
            XFree(screens);
    }
    // Also reached when Xinerama is active but its query returns no screens, so the list has at
    // least one entry.
    if (monitors.empty()) {
        const int screen = DefaultScreen(display);
        monitors.push_back({ 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) });
    }
    return monitors;
}

std::string monitor_name(const XMonitor& m)
{
    return std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+"
        + std::to_string(m.y);
}

std::optional<XMonitor> monitor_from_name(const std::string& name)
{
    XMonitor m {};
    char end = 0;
    // The extra %c catches trailing text: "800x600+0+0" converts 4 fields, "800x600+0+0z" 5 and is
    // refused. %d takes a sign, so "+-800", as monitor_name writes a negative offset, reads back.
    if (std::sscanf(name.c_str(), "%dx%d+%d+%d%c", &m.width, &m.height, &m.x, &m.y, &end) != 4 || m.width <= 0
        || m.height <= 0)
        return std::nullopt;
    return m;
}

void ask_for_full_screen(Display* display, unsigned long window)
{
    Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Replaces the whole state list, dropping states set earlier.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&full_screen), 1);
    XFlush(display);
}
