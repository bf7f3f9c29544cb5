#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <webp/demux.h>

// Decodes an animated WebP frame by frame into `*info` and `take`, which gets
// each frame's number (from 1), its timestamp and its RGBA pixels, and
// returns false to stop. Fails the test where the bytes are no animation.
void for_each_webp_frame(const std::string& webp, WebPAnimInfo* info,
    const std::function<bool(int frame, int timestamp, const uint8_t* rgba)>& take);
