#pragma once

#include <GraphicsDefs.h>

#include "frame_buffer.h"

namespace emulation {

// Draws into a frame buffer through a clipping rectangle. Rectangles are in
// the buffer's pixels, edges included. The clip starts as the whole buffer
// and only narrows: a view's painter adds the view and each of its ancestors.
//
// Drawing rules, relied on byte for byte: colours are stored as pixel_codec.h
// says; blending averages each channel with the pixel's own channels read back
// wide.
class Painter {
public:
    explicit Painter(FrameBuffer& target)
        : fTarget(target), fClip { 0, 0, target.Width() - 1, target.Height() - 1 }
    {
    }

    void AddClipRect(clipping_rect rect);
    clipping_rect ClipRect() const { return fClip; }
    bool IsClippedAway() const { return fClip.left > fClip.right || fClip.top > fClip.bottom; }

    // A set pattern bit takes `high`, a clear one `low`.
    void FillRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
        drawing_mode mode);

private:
    FrameBuffer& fTarget;
    clipping_rect fClip;
};

} // namespace emulation
