/*
 * Takes an encoded WebP animation apart with the mux library and builds another with its long
 * frames split at the ticks. one_frame_per_tick reads the input frames in order while an index
 * advances through tick_starts; a frame that spans several ticks goes to push_repeats, and the
 * others are copied with the duration they had. The output mux copies what it is given, so a
 * frame's bitstream can be freed before the next is read. A run of a single tick is assembled like
 * the rest, then wrapped again by animation_of_one_frame.
 */
#include "outputs/animation_ticks.h"

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <string>
#include <stdexcept>

namespace {

constexpr int rgba_bytes = 4;
// What an encoder that is given no changes takes for the rest: a black
// canvas (blue, green, red, alpha from the top byte) that loops for ever.
constexpr uint32_t still_background = 0x000000ff;
constexpr int loop_forever = 0;

// The container's layout, for the one case the mux library will not write.
constexpr size_t riff_header_size = 12;
constexpr size_t chunk_tag_size = 4;
constexpr size_t chunk_header_size = 8;
constexpr uint32_t vp8x_animation = 0x02;
constexpr uint32_t vp8x_alpha = 0x10;
constexpr uint8 anmf_no_blend = 0x02;

struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
using Mux = std::unique_ptr<WebPMux, MuxDeleter>;

// Owns bytes that the WebP library allocated, which have to be released by the library's own
// function. Copying is forbidden because two owners would free the same bytes.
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
    // The old bytes are freed before the pointer is replaced; from here on `image` owns the
    // encoder's buffer.
    WebPDataClear(&image->data);
    image->data = WebPData { encoded, size };
}

// Frame `frame` kept for its first tick, then one transparent frame for each
// further tick from `first` + 1 to `last`.
void push_repeats(WebPMux* out, WebPMuxFrameInfo frame, const std::vector<int>& starts, size_t first, size_t last)
{
    // The frame's own disposal is held back for the last repeat. Done after the first tick, it
    // could clear the rectangle that the transparent repeats are meant to leave showing.
    const WebPMuxAnimDispose dispose = frame.dispose_method;
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.duration = starts[first + 1] - starts[first];
    check(WebPMuxPushFrame(out, &frame, 1), "copy");

    WebPBitstreamFeatures features;
    if (WebPGetFeatures(frame.bitstream.bytes, frame.bitstream.size, &features) != VP8_STATUS_OK)
        throw std::runtime_error("cannot read a frame of the animation");
    OwnedData clear;
    transparent_image(features.width, features.height, &clear);
    // Tick k lasts from starts[k] to starts[k + 1], so `last` is the index of the end time and not
    // of a tick to draw. With first 0 and last 3, the frame above covers tick 0 and this loop adds
    // ticks 1 and 2. The repeats share one encoded image, and each takes its offsets from `frame`.
    for (size_t k = first + 1; k < last; k++) {
        WebPMuxFrameInfo repeat = frame;
        repeat.bitstream = clear.data;
        repeat.duration = starts[k + 1] - starts[k];
        // Blending is what makes a transparent pixel keep the one below; without it the repeat
        // would replace the rectangle with transparency.
        repeat.blend_method = WEBP_MUX_BLEND;
        repeat.dispose_method = k + 1 == last ? dispose : WEBP_MUX_DISPOSE_NONE;
        check(WebPMuxPushFrame(out, &repeat, 1), "repeat");
    }
}

void put_le(std::vector<uint8>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8>(value >> (8 * i)));
}

void put_chunk(std::vector<uint8>& out, const char* tag, const std::vector<uint8>& payload)
{
    out.insert(out.end(), tag, tag + chunk_tag_size);
    // The size field leaves out the padding byte that follows an odd payload.
    put_le(out, uint32_t(payload.size()), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 != 0)
        out.push_back(0);
}

// The image chunks (ALPH, VP8, VP8L) of a still WebP file.
std::vector<uint8> image_chunks(const std::vector<uint8>& still)
{
    std::vector<uint8> chunks;
    for (size_t at = riff_header_size; at + chunk_header_size <= still.size();) {
        const uint32_t size = uint32_t(still[at + 4]) | uint32_t(still[at + 5]) << 8 | uint32_t(still[at + 6]) << 16
            | uint32_t(still[at + 7]) << 24;
        // Chunks start on even offsets, so an odd size is followed by one padding byte: a chunk at
        // 12 with size 5 ends at 12 + 8 + 5 + 1 = 26. The limit keeps a size that runs past the
        // data from reading beyond it.
        const size_t end = std::min(still.size(), at + chunk_header_size + size + size % 2);
        const std::string tag(still.begin() + long(at), still.begin() + long(at) + chunk_tag_size);
        if (tag == "ALPH" || tag == "VP8 " || tag == "VP8L")
            chunks.insert(chunks.end(), still.begin() + long(at), still.begin() + long(end));
        at = end;
    }
    if (chunks.empty())
        throw std::runtime_error("cannot read the animation's only frame");
    return chunks;
}

// The mux library turns an animation of one full-canvas frame into a still
// image, which has no duration; this writes the container around that frame
// by hand.
std::vector<uint8> animation_of_one_frame(const std::vector<uint8>& still, int width, int height, int duration,
    const WebPMuxAnimParams& params)
{
    const std::vector<uint8> image = image_chunks(still);
    std::vector<uint8> vp8x;
    // The flags fill the first byte, and the other three written here are zero.
    put_le(vp8x, vp8x_animation | vp8x_alpha, 4);
    // Dimensions are stored less one in three bytes, low byte first: a width of 640 is written as
    // 639, or 7f 02 00.
    put_le(vp8x, uint32_t(width - 1), 3);
    put_le(vp8x, uint32_t(height - 1), 3);
    std::vector<uint8> anim;
    put_le(anim, params.bgcolor, 4);
    put_le(anim, uint32_t(params.loop_count), 2);
    std::vector<uint8> anmf;
    put_le(anmf, 0, 3); // x offset
    put_le(anmf, 0, 3); // y offset
    put_le(anmf, uint32_t(width - 1), 3);
    put_le(anmf, uint32_t(height - 1), 3);
    put_le(anmf, uint32_t(duration), 3);
    anmf.push_back(anmf_no_blend);
    anmf.insert(anmf.end(), image.begin(), image.end());

    std::vector<uint8> body { 'W', 'E', 'B', 'P' };
    put_chunk(body, "VP8X", vp8x);
    put_chunk(body, "ANIM", anim);
    put_chunk(body, "ANMF", anmf);
    std::vector<uint8> file { 'R', 'I', 'F', 'F' };
    // The RIFF size counts the WEBP tag and the chunks, but not the eight bytes of RIFF and the
    // size itself.
    put_le(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace

// `tick_starts` must not be empty, and its times must be in ascending order for the search below
// to find where a frame ends.
std::vector<uint8> one_frame_per_tick(const WebPData& animation, const std::vector<int>& tick_starts)
{
    // The 0 asks the library not to copy the input, so `animation` has to stay alive as long as
    // `in`.
    const Mux in(WebPMuxCreate(&animation, 0));
    const Mux out(WebPMuxNew());
    if (in == nullptr || out == nullptr)
        throw std::runtime_error("cannot read back the encoded animation");
    int width, height, frames;
    check(WebPMuxGetCanvasSize(in.get(), &width, &height), "read");
    check(WebPMuxNumChunks(in.get(), WEBP_CHUNK_ANMF, &frames), "count");
    // Frames that never change come out as one still image, with no
    // animation at all; it becomes the first frame, lasting the whole run.
    const bool still = frames == 0;
    WebPMuxAnimParams params { still_background, loop_forever };
    if (still)
        frames = 1;
    else
        check(WebPMuxGetAnimationParams(in.get(), &params), "read");
    check(WebPMuxSetCanvasSize(out.get(), width, height), "size");
    check(WebPMuxSetAnimationParams(out.get(), &params), "set up");

    size_t tick = 0;
    int start = tick_starts.front();
    for (int n = 1; n <= frames; n++) {
        WebPMuxFrameInfo frame;
        check(WebPMuxGetFrame(in.get(), uint32_t(n), &frame), "read");
        OwnedData bitstream;
        // WebPMuxGetFrame allocates the bitstream and leaves it to the caller; this frees it at
        // the end of each turn, also when a check throws.
        bitstream.data = frame.bitstream;
        if (still) {
            // The output mux takes animation frames here, so the still image has to be relabelled
            // and given the fields that it lacks.
            frame.id = WEBP_CHUNK_ANMF;
            frame.duration = tick_starts.back() - tick_starts.front();
            frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
            frame.blend_method = WEBP_MUX_NO_BLEND;
        }
        const int end = start + frame.duration;
        const size_t first = tick;
        // Moves on to the first start at or after the frame's end. For starts 0, 40, 80, 120 and a
        // frame from 0 to 80, tick goes from 0 to 2, which makes two ticks of 40 ms. The bound
        // stops it at the last entry, so starts[k + 1] stays in range in push_repeats.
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
    std::vector<uint8> bytes(assembled.data.bytes, assembled.data.bytes + assembled.data.size);
    // Two entries are one start and the end, so a single frame was drawn.
    if (tick_starts.size() == 2)
        return animation_of_one_frame(bytes, width, height, tick_starts[1] - tick_starts[0], params);
    return bytes;
}
