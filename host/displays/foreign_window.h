#pragma once

#include <vector>

#include <GraphicsDefs.h>

#include "displays/pixel_area.h"
#include "emulation/frame_buffer.h"

struct SDL_Surface;
struct SDL_Window;

// Another program's X window, drawn on through SDL's window framebuffer
// (shared memory with the X server, filled on the CPU).
class ForeignWindow {
public:
    // Throws std::runtime_error when SDL cannot take the window.
    explicit ForeignWindow(unsigned long id);
    ~ForeignWindow();

    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // SDL does not hear of a foreign window's new size: the window is taken
    // again at the size its owner gave it, with a new framebuffer. False when
    // the window has gone meanwhile.
    bool resize();

    int width() const;
    int height() const;
    // The framebuffer's pixels as the module knows them, or B_NO_COLOR_SPACE.
    color_space format() const;
    uint8* bits() const;
    int32 bytes_per_row() const;

    // Writes `areas` of pixels of another layout into the window's own.
    void convert_from(const emulation::FrameBuffer& pixels, const std::vector<PixelArea>& areas);
    // Shows `areas` of the window's pixels.
    void present(const std::vector<PixelArea>& areas);
    // True once SDL has been asked to quit: SIGTERM or SIGINT.
    bool quit_asked();

private:
    bool take();
    void release();

    unsigned long fId;
    SDL_Window* fWindow = nullptr;
    SDL_Surface* fSurface = nullptr;
};
