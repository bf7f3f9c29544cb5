#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"
#include "parts/encoder_part.h"

// An animated lossless WebP of a screen, one frame a tick, that a browser
// plays at the pace of the frames' timestamps. Each frame holds only the
// rectangle that changed since the one before, and goes to a file as soon as
// its duration is known, so that memory does not grow with the number of
// frames: the output's own where it is a regular file, or else a temporary
// one copied out at the end.
class AnimationFile final : public AnimationEncoder {
public:
    // With `fd` a regular file, written from its start (see
    // AnimationSpool); with -1, a temporary file. Throws std::runtime_error
    // when the encoder cannot take the size.
    AnimationFile(int32 width, int32 height, int fd = -1, const std::string& shown = {});
    ~AnimationFile() override;

    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;

    // The screen as it is now, shown from `start_ms` on. Throws
    // std::runtime_error.
    void add(const emulation::FrameBuffer& screen, int start_ms) override;
    // Closes the animation, the last frame showing until `end_ms`, and gives
    // the file's bytes to `out`, in pieces, unless they are in the file given
    // at the start already. Throws std::runtime_error.
    void finish(int end_ms, const std::function<void(const void*, size_t)>& out) override;

private:
    struct Encoding;
    std::unique_ptr<Encoding> fEncoding;
};
