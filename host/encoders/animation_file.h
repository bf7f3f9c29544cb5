#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"
#include "parts/encoder_part.h"

// An animated lossless WebP of a screen, one frame a tick, that a browser
// plays at the pace of the frames' timestamps. Each frame holds only the
// rectangle that changed since the one before, and goes to a temporary file
// as soon as its duration is known, so that memory does not grow with the
// number of frames.
class AnimationFile final : public AnimationEncoder {
public:
    // Throws std::runtime_error when the encoder cannot take the size.
    AnimationFile(int32 width, int32 height);
    ~AnimationFile() override;

    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;

    // The screen as it is now, shown from `start_ms` on. Throws
    // std::runtime_error.
    void add(const emulation::FrameBuffer& screen, int start_ms) override;
    // Closes the animation, the last frame showing until `end_ms`, and gives
    // the file's bytes to `out`, in pieces. Throws std::runtime_error.
    void finish(int end_ms, const std::function<void(const void*, size_t)>& out) override;

private:
    struct Encoding;
    std::unique_ptr<Encoding> fEncoding;
};
