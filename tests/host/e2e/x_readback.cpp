/*
 * Asks SDL for the X display and window behind an SDL window, then copies the server's pixels out
 * or hands back the window's id; for a window that is not on X11 the results are an empty image
 * and 0.
 */
#include "x_readback.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

WindowImage read_back(SDL_Window* window)
{
    WindowImage out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return out;
    Display* display = info.info.x11.display;
    // Waits until the server has handled the requests already sent on this connection, so the
    // image includes them.
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return out;
    out.width = image->width;
    out.height = image->height;
    out.bytes_per_pixel = image->bits_per_pixel / 8;
    const size_t row = size_t(out.width) * out.bytes_per_pixel;
    out.rows.resize(row * size_t(out.height));
    // Xlib may pad a line up to bytes_per_line, so rows are copied singly without the padding.
    for (int y = 0; y < out.height; y++)
        std::memcpy(&out.rows[row * size_t(y)], image->data + size_t(y) * size_t(image->bytes_per_line), row);
    XDestroyImage(image);
    return out;
}

unsigned long x_window_id(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}
