#include "display.h"

#include <algorithm>
#include <shared_mutex>
#include <vector>

namespace emulation {

namespace {

// The displays alive, oldest first, as the screen server keeps its screens.
// A wait holds the lock shared, so that no display goes while it is waited on.
std::shared_mutex displays_lock;
std::vector<Display*> displays;

void add_display(Display* d)
{
    std::unique_lock lock(displays_lock);
    displays.push_back(d);
}

void remove_display(Display* d)
{
    std::unique_lock lock(displays_lock);
    displays.erase(std::find(displays.begin(), displays.end(), d));
}

} // namespace

Display::Display(FrameBuffer pixels) : fPixels(std::move(pixels)) { add_display(this); }

Display::Display(int32 width, int32 height, color_space format, int32 bytes_per_row)
    : Display(FrameBuffer(width, height, format, bytes_per_row))
{
}

Display::~Display() { remove_display(this); }

void Display::SetPixels(FrameBuffer pixels)
{
    fPixels = std::move(pixels);
    fGeneration++;
    if (fDrawn)
        TrackDrawing(fDrawn->TileWidth(), fDrawn->TileHeight());
}

void Display::TrackDrawing(int32 tile_width, int32 tile_height)
{
    fDrawn.emplace(fPixels.Width(), fPixels.Height(), tile_width, tile_height);
    fDrawn->MarkAll();
    fGeneration++;
}

void Display::SetRetraceSource(std::function<void()> wait)
{
    std::lock_guard lock(fRetraceLock);
    fRetrace = std::move(wait);
}

void Display::WaitForRetrace()
{
    std::function<void()> wait;
    {
        std::lock_guard lock(fRetraceLock);
        wait = fRetrace;
    }
    if (wait)
        wait();
}

void wait_for_main_retrace()
{
    std::shared_lock lock(displays_lock);
    if (!displays.empty())
        displays.back()->WaitForRetrace();
}

} // namespace emulation
