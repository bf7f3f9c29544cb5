#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"

// The encoders of render's image and animation files, with libpng and
// libwebp: the part "encoders".

// An animation being encoded (encoders/animation_file.h).
class AnimationEncoder {
public:
    virtual ~AnimationEncoder() = default;
    virtual void add(const emulation::FrameBuffer& screen, int start_ms) = 0;
    virtual void finish(int end_ms, const std::function<void(const void*, size_t)>& out) = 0;
};

struct EncoderPart {
    std::vector<uint8> (*png_bytes)(const emulation::FrameBuffer& screen);
    // `fd` the output's own regular file to write into from its start, or -1
    // for a stream, which finish() gives the bytes to; `shown` names it.
    std::unique_ptr<AnimationEncoder> (*animation)(int32 width, int32 height, int fd, const std::string& shown);
};

// Loads the part the first time; throws InputError when it cannot.
const EncoderPart& encoder_part();
