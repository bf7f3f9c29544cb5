#pragma once

#include <functional>
#include <optional>

#include "runner/saver_runner.h"

class FrameSink;

struct HeadlessPlan {
    int32 frames;
    std::optional<unsigned> seed;
    FrameBufferAccess access;
    int32 move_every; // 0: never move the frame buffer
};

// Runs the saver from start to stop as fast as the machine allows, on a
// display with no retrace to wait for, handing every frame to `sink`. After
// each frame `progress` may end the run early by returning false: the saver
// is then stopped, the sink never sees end(), and run_headless returns false.
bool run_headless(SaverRunner& runner, BScreenSaver& saver, const HeadlessPlan& plan, FrameSink& sink,
    const std::function<bool(int32 frames_done)>& progress);
