/*
 * Encodes frame buffers into an animated lossless WebP held in memory. The constructor sets up the
 * libwebp encoder and one picture, each add fills that picture and encodes it at its start time,
 * and finish assembles the file and passes it through one_frame_per_tick. The start times gathered
 * along the way tell that last step which frames were drawn, so add must be called in time order
 * and finish once, at the end.
 */
#include "outputs/animation_file.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "outputs/animation_ticks.h"
#include "outputs/screen_pixels.h"

namespace {

// Level 0 is no faster and its files are some twenty times larger; higher
// levels shrink the file little for their time.
constexpr int lossless_level = 1;
constexpr int loop_forever = 0;
constexpr uint32 black_background = 0x000000ff; // blue, green, red, alpha from the top byte

} // namespace

// Keeps the libwebp structures out of the header, which only declares this type.
struct AnimationFile::Encoding {
    WebPConfig config;
    WebPPicture picture;
    // Empty until the first frame, whose format it is made from; later frames are read with the
    // same converter.
    std::optional<ScreenPixels> pixels;
    std::vector<int> starts;
};

AnimationFile::AnimationFile(int32 width, int32 height) : fEncoding(new Encoding)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&fEncoding->config)
        || !WebPConfigLosslessPreset(&fEncoding->config, lossless_level)
        || !WebPPictureInit(&fEncoding->picture)) {
        // A constructor that throws does not get its destructor run, so each failure here frees by
        // hand what was made so far.
        delete fEncoding;
        throw std::runtime_error("the WebP library does not match its headers");
    }
    options.anim_params.loop_count = loop_forever;
    options.anim_params.bgcolor = black_background;
    // Must be set before WebPPictureAlloc, which chooses between an ARGB and a YUV buffer by it.
    fEncoding->picture.use_argb = 1;
    fEncoding->picture.width = width;
    fEncoding->picture.height = height;
    fEncoder = WebPAnimEncoderNew(width, height, &options);
    if (fEncoder == nullptr || !WebPPictureAlloc(&fEncoding->picture)) {
        WebPAnimEncoderDelete(fEncoder);
        delete fEncoding;
        throw std::runtime_error("cannot make a WebP animation of " + std::to_string(width) + " x "
            + std::to_string(height) + " pixels");
    }
}

AnimationFile::~AnimationFile()
{
    // The picture's pixels are freed first, while the Encoding that holds the picture still
    // exists.
    WebPPictureFree(&fEncoding->picture);
    delete fEncoding;
    WebPAnimEncoderDelete(fEncoder);
}

void AnimationFile::add(const emulation::FrameBuffer& screen, int start_ms)
{
    WebPPicture& picture = fEncoding->picture;
    if (!fEncoding->pixels)
        fEncoding->pixels.emplace(screen.Format());
    // argb_stride counts pixels, not bytes, which suits the arithmetic on a 32-bit pointer.
    for (int32 y = 0; y < screen.Height(); y++)
        fEncoding->pixels->read_row(screen, y, picture.argb + size_t(y) * picture.argb_stride);
    if (!WebPAnimEncoderAdd(fEncoder, &picture, start_ms, &fEncoding->config))
        throw std::runtime_error(std::string("cannot encode a frame: ") + WebPAnimEncoderGetError(fEncoder));
    fEncoding->starts.push_back(start_ms);
}

std::vector<uint8> AnimationFile::finish(int end_ms)
{
    WebPData data;
    WebPDataInit(&data);
    // A null frame adds no picture; its timestamp ends the last one, which has no successor to do
    // so.
    if (!WebPAnimEncoderAdd(fEncoder, nullptr, end_ms, nullptr)
        || !WebPAnimEncoderAssemble(fEncoder, &data))
        throw std::runtime_error(std::string("cannot finish the animation: ") + WebPAnimEncoderGetError(fEncoder));
    // The list is now one longer than the frames drawn: frames at 0, 33 and 67 with an end of 100
    // leave 0, 33, 67, 100.
    fEncoding->starts.push_back(end_ms);
    std::vector<uint8> bytes;
    // libwebp allocated the assembled data, so it is cleared whether or not the rewrite throws.
    try {
        bytes = one_frame_per_tick(data, fEncoding->starts);
    } catch (...) {
        WebPDataClear(&data);
        throw;
    }
    WebPDataClear(&data);
    return bytes;
}
