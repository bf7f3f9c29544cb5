// x_window: the X side of the display tests, as a screen-saver daemon or a
// user would act. One action a run, on $DISPLAY:
//   x_window create WxH [bare|input-only]
//                                make and map a window, print its id; it
//                                outlives this process. A bare one has no
//                                background, as a settings dialog's preview
//                                pane: what covered it stays until redrawn
//   x_window cover WxH           show a window of the colour 0x010203 at
//                                the top left for a moment, then destroy it;
//                                print its pixel value, in hex
//   x_window capture ID FILE     (ID may be root) read the window's pixels back with XGetImage:
//                                each pixel's value, little-endian, in as many
//                                bytes as the image gives it, row by row
//   x_window last-frame FILE     print "ready", then wait for the next window
//                                to be mapped and destroyed, and write its
//                                last pixels as capture does
//   x_window resize ID WxH       resize the window and wait until it is done
//   x_window destroy ID
//   x_window destroy-when-watched ID   wait until another client watches
//                                the window (asks for its structure events),
//                                then destroy it
//   x_window top                 print the geometry WxH+X+Y of the topmost
//                                window at the centre of the screen
//   x_window key                 press and release a key, as a user would
//   x_window pointer X Y         put the pointer at X, Y on the screen
//   x_window nudge DX DY         move the pointer by DX, DY, as a user would
//   x_window place-next X Y      print "ready", then move the next window
//                                mapped to X, Y once it is mapped, as a
//                                window manager that places windows late
// Exits 0 on success, 1 with a message otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "x_window: %s\n", message.c_str());
    return 1;
}

bool parse_size(const char* text, unsigned* width, unsigned* height)
{
    return std::sscanf(text, "%ux%u", width, height) == 2 && *width > 0 && *height > 0;
}

// "root" names the root window.
Window parse_id(Display* d, const char* text)
{
    if (std::strcmp(text, "root") == 0)
        return DefaultRootWindow(d);
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

void wait_for(Display* d, Window w, int type)
{
    for (XEvent e;;) {
        XWindowEvent(d, w, StructureNotifyMask, &e);
        if (e.type == type)
            return;
    }
}

int create(Display* d, const char* size, const std::string& kind)
{
    const bool bare = kind == "bare";
    unsigned width, height;
    if (!parse_size(size, &width, &height))
        return fail(std::string("not a size: ") + size);
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes {};
    attributes.background_pixmap = None;
    const Window w = kind == "input-only"
        ? XCreateWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, InputOnly, CopyFromParent, 0, nullptr)
        : bare ? XCreateWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, CopyFromParent, InputOutput,
              CopyFromParent, CWBackPixmap, &attributes)
               : XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, BlackPixel(d, screen));
    XSelectInput(d, w, StructureNotifyMask);
    XMapRaised(d, w);
    wait_for(d, w, MapNotify);
    // Asks for nothing more, so that the events another client asks for show.
    XSelectInput(d, w, NoEventMask);
    // The window stays when this client goes, as the daemon's stays while
    // its hack runs.
    XSetCloseDownMode(d, RetainPermanent);
    std::printf("0x%lx\n", static_cast<unsigned long>(w));
    return 0;
}

int write_pixels(Display* d, Drawable drawable, int width, int height, const char* path)
{
    XImage* image = XGetImage(d, drawable, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return fail("cannot read the pixels");
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return fail(std::string("cannot write ") + path);
    const int bytes = image->bits_per_pixel / 8;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            for (int b = 0; b < bytes; b++)
                std::fputc(static_cast<int>((p >> (8 * b)) & 0xff), f);
        }
    }
    std::fclose(f);
    XDestroyImage(image);
    return 0;
}

int capture(Display* d, const char* id, const char* path)
{
    const Window w = parse_id(d, id);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return fail(std::string("no window ") + id);
    return write_pixels(d, w, a.width, a.height, path);
}

// The windows are drawn into pixmaps of their own (the Composite extension);
// the pixmap of the next window mapped is kept, and it still holds the last
// frame once the window is destroyed.
int last_frame(Display* d, const char* path)
{
    int event, error;
    if (!XCompositeQueryExtension(d, &event, &error))
        return fail("the X server has no Composite");
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XCompositeRedirectSubwindows(d, root, CompositeRedirectAutomatic);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    Window window = None;
    Pixmap kept = None;
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify && window == None) {
            window = e.xmap.window;
            kept = XCompositeNameWindowPixmap(d, window);
        } else if (e.type == DestroyNotify && e.xdestroywindow.window == window) {
            break;
        }
    }
    Window unused_root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(d, kept, &unused_root, &x, &y, &width, &height, &border, &depth);
    return write_pixels(d, kept, int(width), int(height), path);
}

int resize(Display* d, const char* id, const char* size)
{
    unsigned width, height;
    if (!parse_size(size, &width, &height))
        return fail(std::string("not a size: ") + size);
    const Window w = parse_id(d, id);
    XSelectInput(d, w, StructureNotifyMask);
    XResizeWindow(d, w, width, height);
    wait_for(d, w, ConfigureNotify);
    return 0;
}

int cover(Display* d, const char* size)
{
    unsigned width, height;
    if (!parse_size(size, &width, &height))
        return fail(std::string("not a size: ") + size);
    const int screen = DefaultScreen(d);
    XColor colour {};
    colour.red = 0x0101;
    colour.green = 0x0202;
    colour.blue = 0x0303;
    if (!XAllocColor(d, DefaultColormap(d, screen), &colour))
        return fail("cannot allocate the cover's colour");
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, colour.pixel);
    XSelectInput(d, w, ExposureMask);
    XMapRaised(d, w);
    // The server has painted the background once it asks for the rest.
    for (XEvent e;;) {
        XWindowEvent(d, w, ExposureMask, &e);
        if (e.type == Expose)
            break;
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    std::printf("0x%lx\n", colour.pixel);
    return 0;
}

int destroy(Display* d, const char* id)
{
    XDestroyWindow(d, parse_id(d, id));
    XSync(d, False);
    return 0;
}

// The moment a hack has found its window, before it draws on it.
int destroy_when_watched(Display* d, const char* id)
{
    const Window w = parse_id(d, id);
    for (XWindowAttributes a;;) {
        if (!XGetWindowAttributes(d, w, &a))
            return fail("no window " + std::string(id));
        if (a.all_event_masks & StructureNotifyMask)
            break;
    }
    return destroy(d, id);
}

int top(Display* d)
{
    const Window root = DefaultRootWindow(d);
    XWindowAttributes screen;
    XGetWindowAttributes(d, root, &screen);
    int x, y;
    Window child;
    XTranslateCoordinates(d, root, root, screen.width / 2, screen.height / 2, &x, &y, &child);
    XWindowAttributes a;
    if (child == None || !XGetWindowAttributes(d, child, &a))
        return fail("no window is mapped");
    std::printf("%dx%d+%d+%d\n", a.width, a.height, a.x, a.y);
    return 0;
}

int key(Display* d)
{
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        return fail("the X server has no XTEST");
    const KeyCode code = XKeysymToKeycode(d, XK_space);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    return 0;
}

bool has_xtest(Display* d)
{
    int event, error, major, minor;
    return XTestQueryExtension(d, &event, &error, &major, &minor);
}

int pointer(Display* d, const char* x, const char* y, bool relative)
{
    if (!has_xtest(d))
        return fail("the X server has no XTEST");
    if (relative)
        XTestFakeRelativeMotionEvent(d, std::atoi(x), std::atoi(y), CurrentTime);
    else
        XTestFakeMotionEvent(d, -1, std::atoi(x), std::atoi(y), CurrentTime);
    XSync(d, False);
    return 0;
}

int place_next(Display* d, const char* x, const char* y)
{
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type != MapNotify || e.xmap.override_redirect)
            continue;
        const Window w = e.xmap.window;
        XSelectInput(d, w, StructureNotifyMask);
        XMoveWindow(d, w, std::atoi(x), std::atoi(y));
        wait_for(d, w, ConfigureNotify);
        return 0;
    }
}

int act(Display* d, int argc, char** argv)
{
    const std::string action = argv[1];
    if (action == "create" && argc == 3)
        return create(d, argv[2], "");
    if (action == "create" && argc == 4
        && (std::strcmp(argv[3], "bare") == 0 || std::strcmp(argv[3], "input-only") == 0))
        return create(d, argv[2], argv[3]);
    if (action == "cover" && argc == 3)
        return cover(d, argv[2]);
    if (action == "capture" && argc == 4)
        return capture(d, argv[2], argv[3]);
    if (action == "last-frame" && argc == 3)
        return last_frame(d, argv[2]);
    if (action == "resize" && argc == 4)
        return resize(d, argv[2], argv[3]);
    if (action == "destroy" && argc == 3)
        return destroy(d, argv[2]);
    if (action == "destroy-when-watched" && argc == 3)
        return destroy_when_watched(d, argv[2]);
    if (action == "top" && argc == 2)
        return top(d);
    if (action == "key" && argc == 2)
        return key(d);
    if ((action == "pointer" || action == "nudge") && argc == 4)
        return pointer(d, argv[2], argv[3], action == "nudge");
    if (action == "place-next" && argc == 4)
        return place_next(d, argv[2], argv[3]);
    return fail("usage: x_window create WxH [bare|input-only] | cover WxH | capture ID FILE | last-frame FILE | "
                "resize ID WxH | destroy ID | destroy-when-watched ID | top | key | pointer X Y | nudge DX DY | "
                "place-next X Y");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return fail("give an action");
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return fail("cannot open the display");
    const int status = act(d, argc, argv);
    XCloseDisplay(d);
    return status;
}
