#pragma once

#include <vector>

#include <SupportDefs.h>

struct WebPData;

// The animation encoder shows a frame that repeats the one before it by
// lengthening the earlier frame. This puts one frame back for every tick, so
// the file holds as many frames as were drawn: each lengthened frame is kept
// for its first tick, and each repeat is a frame of transparent pixels over
// the same rectangle, which leaves the canvas as it is; the last repeat
// disposes as the lengthened frame did.
//
// `tick_starts` holds each drawn frame's start and, last, the end of the
// animation, in milliseconds. Throws std::runtime_error.
std::vector<uint8> one_frame_per_tick(const WebPData& animation, const std::vector<int>& tick_starts);
