#pragma once

#include <cstddef>
#include <functional>
#include <memory>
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
    std::unique_ptr<AnimationEncoder> (*animation)(int32 width, int32 height);
};

// Loads the part the first time; throws InputError when it cannot.
const EncoderPart& encoder_part();
