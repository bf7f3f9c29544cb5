#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "frame_buffer.h"
#include "tile_grid.h"

namespace emulation {

// The screen that the host drives: the pixels that an attached hierarchy of
// views draws into, which the host shows, and the retrace that
// BScreen::WaitForRetrace waits for. While it exists it is the main screen;
// of several, the one made last.
//
// The host changes the pixels only between frames, on the drawing thread.
class Display {
public:
    explicit Display(FrameBuffer pixels);
    // Owns zeroed pixels; throws as FrameBuffer does.
    Display(int32 width, int32 height, color_space format, int32 bytes_per_row = 0);
    ~Display();

    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    FrameBuffer& Pixels() { return fPixels; }
    const FrameBuffer& Pixels() const { return fPixels; }
    // Views draw into `pixels` from now on; the old ones are given up.
    void SetPixels(FrameBuffer pixels);

    // From now on every painter of an attached view marks the tiles of this
    // size that it draws on, for the host to present only those; new pixels
    // start all marked. Pixels written otherwise (a saver's direct frames)
    // are not seen.
    void TrackDrawing(int32 tile_width, int32 tile_height);
    // Null when drawing is not tracked.
    TileGrid* Drawn() { return fDrawn ? &*fDrawn : nullptr; }
    // Changes whenever SetPixels or TrackDrawing does, so that a view may keep
    // where it draws between frames and know when to work it out again.
    uint32 Generation() const { return fGeneration; }

    // Without a source the wait returns at once. An empty function removes it.
    void SetRetraceSource(std::function<void()> wait);
    void WaitForRetrace();

private:
    FrameBuffer fPixels;
    std::optional<TileGrid> fDrawn;
    uint32 fGeneration = 0;
    std::mutex fRetraceLock;
    std::function<void()> fRetrace;
};

// Waits for the main screen's next retrace; returns at once when there is
// no display.
void wait_for_main_retrace();

} // namespace emulation
