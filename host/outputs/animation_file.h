#pragma once

#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"

struct WebPAnimEncoder;

// An animated lossless WebP of a screen, frame by frame, that a browser plays
// at the pace of the frames' timestamps.
class AnimationFile {
public:
    // Throws std::runtime_error when the encoder cannot take the size.
    AnimationFile(int32 width, int32 height);
    ~AnimationFile();

    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;

    // The screen as it is now, shown from `start_ms` on.
    void add(const emulation::FrameBuffer& screen, int start_ms);
    // Closes the animation, the last frame showing until `end_ms`, and gives
    // the file's bytes.
    std::vector<uint8> finish(int end_ms);

private:
    struct Encoding;
    WebPAnimEncoder* fEncoder = nullptr;
    Encoding* fEncoding = nullptr;
};
