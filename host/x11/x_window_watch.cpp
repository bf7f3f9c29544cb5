#include "x11/x_window_watch.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cli/input_error.h"
#include "display/display_lost.h"

namespace {

// Xlib reports errors through one handler for the whole process, so what it
// learns has to be kept outside any object.
std::atomic<unsigned long> watched_window { 0 };
std::atomic<bool> window_gone { false };

int note_error(Display*, XErrorEvent* error)
{
    // Once the window is destroyed, every request on it fails with one of
    // these until the run ends, and what was made for it (a GC freed after
    // its creation failed) fails after them.
    const bool about_window = error->resourceid == watched_window.load() || error->error_code == BadWindow
        || error->error_code == BadDrawable;
    if (about_window || window_gone)
        window_gone = true;
    else
        std::fprintf(stderr, "moteswarm: X error %d on request %d\n", error->error_code, error->request_code);
    return 0;
}

// While a request is tried whose failure is an answer.
int ignore_error(Display*, XErrorEvent*) { return 0; }

Display* display_of(void* d) { return static_cast<Display*>(d); }

std::string hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace

XWindowWatch::XWindowWatch(std::optional<unsigned long> id)
{
    report_x_failures();
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0')
            throw std::runtime_error("cannot open an X display: DISPLAY is not set");
        throw std::runtime_error(std::string("cannot open the X display '") + name + "'");
    }
    fDisplay = d;
    fId = id ? *id : DefaultRootWindow(d);

    XSync(d, False);
    XErrorHandler before = XSetErrorHandler(ignore_error);
    XWindowAttributes a;
    const bool found = XGetWindowAttributes(d, fId, &a) != 0;
    if (found)
        XSelectInput(d, fId, StructureNotifyMask | ExposureMask);
    XSync(d, False);
    XSetErrorHandler(before);
    if (!found) {
        const std::string message = "no window " + hex(fId) + " on the display " + DisplayString(d);
        XCloseDisplay(d);
        throw InputError(message);
    }
    if (a.c_class == InputOnly) {
        const std::string message = "the window " + hex(fId) + " is InputOnly (depth " + std::to_string(a.depth)
            + ", visual " + hex(XVisualIDFromVisual(a.visual)) + "): it can show no picture";
        XCloseDisplay(d);
        throw std::runtime_error(message);
    }
    fWidth = a.width;
    fHeight = a.height;
    // From now on X errors about the window, on any connection of the
    // process, mean that it went: they end the run instead of the process.
    watched_window = fId;
    XSetErrorHandler(note_error);
}

XWindowWatch::~XWindowWatch() { XCloseDisplay(display_of(fDisplay)); }

bool XWindowWatch::poll()
{
    Display* d = display_of(fDisplay);
    while (!fGone && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == fId)
            fGone = true;
        else if (e.type == Expose && e.xexpose.window == fId)
            fExposed = true;
        else if (e.type == ConfigureNotify && e.xconfigure.window == fId) {
            fResized |= e.xconfigure.width != fWidth || e.xconfigure.height != fHeight;
            fWidth = e.xconfigure.width;
            fHeight = e.xconfigure.height;
        }
    }
    return !(fGone || window_gone);
}

bool XWindowWatch::gone_now()
{
    XSync(display_of(fDisplay), False);
    return !poll();
}

bool XWindowWatch::take_exposed()
{
    const bool exposed = fExposed;
    fExposed = false;
    return exposed;
}

bool XWindowWatch::take_resize()
{
    const bool resized = fResized;
    fResized = false;
    return resized;
}
