#pragma once

#include <cstdint>
#include <string>

#include "emulation/frame_buffer.h"
#include "runner/host_clock.h"

// The figures of --fps: frames a second and the process's CPU load over the
// last second, as a small image of their own (white text on a dark box) for
// a corner of the window. It is drawn over what is presented, never into the
// saver's pixels, which the saver does not clear.
class FpsOverlay {
public:
    explicit FpsOverlay(HostClock& clock);

    // Counts a presented frame; once a second renews the figures and the image.
    void frame_presented();
    const emulation::FrameBuffer& image() const { return fImage; }
    const std::string& text() const { return fText; }

private:
    void draw();

    HostClock& fClock;
    HostClock::time_point fSince;
    int64_t fCpuSince;
    int32 fFrames = 0;
    std::string fText;
    emulation::FrameBuffer fImage;
};
