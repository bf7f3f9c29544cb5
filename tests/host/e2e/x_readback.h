#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

// What the X server holds of a window, read back with XGetImage: the pixels
// the window shows, not those in its surface. Apart from the tests'
// GoogleTest files, as Xlib's macros clash with it.
struct WindowImage {
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 0;
    std::vector<uint8_t> rows; // width x bytes_per_pixel bytes a row, no padding
};

WindowImage read_back(SDL_Window* window);
// The X window under an SDL window, for drawing on it as on another
// program's.
unsigned long x_window_id(SDL_Window* window);
