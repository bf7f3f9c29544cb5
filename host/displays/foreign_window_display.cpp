/*
 * Gives a saver a frame buffer tied to another program's X window, follows that window's size and
 * sends over only the changed areas. The buffer is either the window's own memory or a separate
 * one converted on present.
 */
#include "displays/foreign_window_display.h"

// pixels_for_window() runs inside this list: it reads fWindow and fAccess and sets fWrapped, so
// all three must stay declared before fDisplay.
ForeignWindowDisplay::ForeignWindowDisplay(std::optional<unsigned long> window, FrameBufferAccess access)
    : fWatch(window), fWindow(fWatch.id()), fAccess(access), fDisplay(pixels_for_window())
{
    // SDL has set up its own X error handlers by now.
    fWatch.take_over_errors();
}

emulation::FrameBuffer ForeignWindowDisplay::pixels_for_window()
{
    const color_space format = fWindow.format();
    fWrapped = fAccess == FrameBufferAccess::direct && format != B_NO_COLOR_SPACE;
    if (fWrapped)
        return emulation::FrameBuffer::Wrap(fWindow.width(), fWindow.height(), format, fWindow.bytes_per_row(),
            fWindow.bits());
    return emulation::FrameBuffer(fWindow.width(), fWindow.height(), format != B_NO_COLOR_SPACE ? format : B_RGB32);
}

bool ForeignWindowDisplay::follow(SaverRunner& runner)
{
    if (!fWatch.poll())
        return false;
    if (!fWatch.take_resize())
        return true;
    // The saver must let go of the old pixels first, since resize() may take away the memory they
    // wrap.
    runner.pixels_leaving();
    if (!fWindow.resize())
        return false;
    fDisplay.SetPixels(pixels_for_window());
    runner.pixels_arrived();
    return true;
}

void ForeignWindowDisplay::present()
{
    const emulation::FrameBuffer& pixels = fDisplay.Pixels();
    const std::vector<PixelArea>& changed = fChanged.update(pixels);
    if (!fWrapped)
        fWindow.convert_from(pixels, changed);
    fWindow.present(changed);
}
