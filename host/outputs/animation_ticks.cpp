#include "outputs/animation_ticks.h"

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int rgba_bytes = 4;

struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
using Mux = std::unique_ptr<WebPMux, MuxDeleter>;

struct OwnedData {
    WebPData data;
    OwnedData() { WebPDataInit(&data); }
    ~OwnedData() { WebPDataClear(&data); }
    OwnedData(const OwnedData&) = delete;
    OwnedData& operator=(const OwnedData&) = delete;
};

void check(WebPMuxError error, const char* what)
{
    if (error != WEBP_MUX_OK)
        throw std::runtime_error(std::string("cannot ") + what + " the animation's frames (error "
            + std::to_string(error) + ")");
}

// A lossless image of `width` x `height` pixels, all transparent.
void transparent_image(int width, int height, OwnedData* image)
{
    const std::vector<uint8> clear(size_t(width) * height * rgba_bytes, 0);
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(clear.data(), width, height, width * rgba_bytes, &encoded);
    if (size == 0)
        throw std::runtime_error("cannot encode a repeated frame");
    WebPDataClear(&image->data);
    image->data = WebPData { encoded, size };
}

// Frame `frame` kept for its first tick, then one transparent frame for each
// further tick from `first` + 1 to `last`.
void push_repeats(WebPMux* out, WebPMuxFrameInfo frame, const std::vector<int>& starts, size_t first, size_t last)
{
    const WebPMuxAnimDispose dispose = frame.dispose_method;
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.duration = starts[first + 1] - starts[first];
    check(WebPMuxPushFrame(out, &frame, 1), "copy");

    WebPBitstreamFeatures features;
    if (WebPGetFeatures(frame.bitstream.bytes, frame.bitstream.size, &features) != VP8_STATUS_OK)
        throw std::runtime_error("cannot read a frame of the animation");
    OwnedData clear;
    transparent_image(features.width, features.height, &clear);
    for (size_t k = first + 1; k < last; k++) {
        WebPMuxFrameInfo repeat = frame;
        repeat.bitstream = clear.data;
        repeat.duration = starts[k + 1] - starts[k];
        repeat.blend_method = WEBP_MUX_BLEND;
        repeat.dispose_method = k + 1 == last ? dispose : WEBP_MUX_DISPOSE_NONE;
        check(WebPMuxPushFrame(out, &repeat, 1), "repeat");
    }
}

} // namespace

std::vector<uint8> one_frame_per_tick(const WebPData& animation, const std::vector<int>& tick_starts)
{
    const Mux in(WebPMuxCreate(&animation, 0));
    const Mux out(WebPMuxNew());
    if (in == nullptr || out == nullptr)
        throw std::runtime_error("cannot read back the encoded animation");
    WebPMuxAnimParams params;
    int width, height, frames;
    check(WebPMuxGetAnimationParams(in.get(), &params), "read");
    check(WebPMuxGetCanvasSize(in.get(), &width, &height), "read");
    check(WebPMuxNumChunks(in.get(), WEBP_CHUNK_ANMF, &frames), "count");
    check(WebPMuxSetCanvasSize(out.get(), width, height), "size");
    check(WebPMuxSetAnimationParams(out.get(), &params), "set up");

    size_t tick = 0;
    int start = tick_starts.front();
    for (int n = 1; n <= frames; n++) {
        WebPMuxFrameInfo frame;
        check(WebPMuxGetFrame(in.get(), uint32_t(n), &frame), "read");
        OwnedData bitstream;
        bitstream.data = frame.bitstream;
        const int end = start + frame.duration;
        const size_t first = tick;
        while (tick + 1 < tick_starts.size() && tick_starts[tick] < end)
            tick++;
        if (tick - first > 1)
            push_repeats(out.get(), frame, tick_starts, first, tick);
        else
            check(WebPMuxPushFrame(out.get(), &frame, 1), "copy");
        start = end;
    }

    OwnedData assembled;
    check(WebPMuxAssemble(out.get(), &assembled.data), "assemble");
    return std::vector<uint8>(assembled.data.bytes, assembled.data.bytes + assembled.data.size);
}
