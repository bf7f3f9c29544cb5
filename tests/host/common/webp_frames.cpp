/*
 * Runs libwebp's animation decoder over bytes held in memory and hands its frames to a callback,
 * deleting the decoder on each path once it exists.
 */
#include "webp_frames.h"

#include <gtest/gtest.h>

void for_each_webp_frame(const std::string& webp, WebPAnimInfo* info,
    const std::function<bool(int frame, int timestamp, const uint8_t* rgba)>& take)
{
    WebPAnimDecoderOptions options;
    ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
    options.color_mode = MODE_RGBA;
    const WebPData data { reinterpret_cast<const uint8_t*>(webp.data()), webp.size() };
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    // The assertion returns from this function, so `*info` stays unfilled and `take` uncalled.
    ASSERT_NE(decoder, nullptr) << "not an animated WebP";
    if (!WebPAnimDecoderGetInfo(decoder, info)) {
        WebPAnimDecoderDelete(decoder);
        FAIL() << "an animated WebP without its canvas";
    }
    for (int frame = 1; WebPAnimDecoderHasMoreFrames(decoder); frame++) {
        uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
            ADD_FAILURE() << "frame " << frame << " cannot be decoded";
            break;
        }
        // The pixels belong to the decoder and last only until its next frame or its deletion;
        // `take` must copy what it keeps.
        if (!take(frame, timestamp, rgba))
            break;
    }
    WebPAnimDecoderDelete(decoder);
}
