#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>

#include "emulation/pixel_codec.h"
#include "host_fixture.h"
#include "webp_frames.h"

namespace {

constexpr int width = 256;
constexpr int height = 160;

struct Rgb8 {
    std::vector<uint8> pixels; // rows of width x 3 bytes
    int width = 0;
    int height = 0;
};

Rgb8 decode_png(const std::string& bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    Rgb8 out;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return out;
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << "not 8-bit RGB";
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) << image.message;
    return out;
}

// The raw screen as the screen itself reads it back.
Rgb8 widen_raw(const std::string& raw, color_space format, int stride)
{
    Rgb8 out { {}, width, height };
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const rgb_color c = emulation::decode_pixel(format,
                reinterpret_cast<const uint8*>(raw.data()) + y * stride + x * emulation::pixel_size(format));
            out.pixels.insert(out.pixels.end(), { c.red, c.green, c.blue });
        }
    }
    return out;
}

using Images = HostTest;

TEST_F(Images, PngIsTheScreenReadBack)
{
    struct Case {
        const char* name;
        color_space format;
        int stride;
    };
    for (const Case& c : { Case { "rgb32", B_RGB32, 1024 }, Case { "rgb24", B_RGB24, 777 },
             Case { "rgb16", B_RGB16, 512 }, Case { "rgb15", B_RGB15, 515 } }) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = small_screen
            + std::vector<std::string> { "--seed", "4", "--format", c.name, "--stride", std::to_string(c.stride),
                  "--raw", path("out.raw").string() };
        const Rgb8 png = decode_png(render(args, "--png"));
        ASSERT_EQ(png.width, width);
        ASSERT_EQ(png.height, height);
        const Rgb8 expected = widen_raw(read_file(path("out.raw")), c.format, c.stride);
        EXPECT_EQ(png.pixels, expected.pixels);
    }
}

// Every frame, each a tick (25 ms) long, lossless: frame k is the screen
// after k frames, the last one the PNG. The swarm needs a few dozen frames
// to come in, so the first frames repeat each other.
TEST_F(Images, AnimationHoldsEveryFrame)
{
    constexpr int frames = 60;
    constexpr int side_w = 64, side_h = 48;
    const std::vector<std::string> args { "--size", "64x48", "--no-direct", "--seed", "4", "--format", "rgb16" };
    const std::string webp = render(args + std::vector<std::string> { "--frames", std::to_string(frames) },
        "--animation");

    WebPAnimInfo info {};
    int decoded = 0;
    for_each_webp_frame(webp, &info, [&](int frame, int timestamp, const uint8_t* rgba) {
        decoded = frame;
        EXPECT_EQ(timestamp, frame * 25) << "frame " << frame;
        std::vector<uint8> rgb;
        for (int i = 0; i < side_w * side_h; i++)
            rgb.insert(rgb.end(), { rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2] });
        const Rgb8 png = decode_png(
            render(args + std::vector<std::string> { "--frames", std::to_string(frame) }, "--png"));
        EXPECT_EQ(rgb, png.pixels) << "frame " << frame;
        return true;
    });
    EXPECT_EQ(info.canvas_width, uint32_t(side_w));
    EXPECT_EQ(info.canvas_height, uint32_t(side_h));
    EXPECT_EQ(info.frame_count, uint32_t(frames));
    EXPECT_EQ(info.loop_count, 0u);
    EXPECT_EQ(decoded, frames);
}

// An animation's frames go to the file as they are encoded: four times the
// frames take no more memory than a few buffers' worth. The screen changes
// at every tick, so that each frame has pixels of its own to keep.
TEST_F(Images, AnimationMemoryDoesNotGrowWithFrames)
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's shadow memory and access history grow with the
    // run's length, whatever the program keeps.
    GTEST_SKIP() << "peak memory under ThreadSanitizer measures the sanitizer";
#endif
    constexpr int frames = 1500;
    constexpr long margin_kb = 2048;
    // Memory that a sanitizer holds back from reuse would look like growth.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> env { { "ASAN_OPTIONS",
        std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=0" } };
    const auto peak_kb = [&](int n) {
        const Started started = start({ "render", "--settings", "/dev/null", "--size", "96x64", "--no-direct", "--seed",
                                          "4", "--quiet", "--frames", std::to_string(n), "--animation",
                                          path("memory.webp").string() },
            env);
        int status = 0;
        struct rusage usage {};
        EXPECT_EQ(wait4(started.pid, &status, 0, &usage), started.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(started.scratch / "stderr");
        return usage.ru_maxrss;
    };
    const long short_run = peak_kb(frames);
    const long long_run = peak_kb(4 * frames);
    EXPECT_LE(long_run, short_run + margin_kb)
        << frames << " frames: " << short_run << " KB; " << 4 * frames << " frames: " << long_run << " KB";
}

// Frames that never change are still one frame a tick: the encoder, which
// merges repeats, must not turn them into a still image or an error.
TEST_F(Images, AnimationOfUnchangingFrames)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int frames;
    };
    const std::vector<Case> cases {
        { "one frame", { "--size", "64x48", "--frames", "1" }, 1 },
        { "one frame of a drawn screen", { "--size", "256x160", "--frames", "1", "--seed", "2" }, 1 },
        { "a screen too small for direct blocks", { "--size", "200x150", "--frames", "7" }, 7 },
        { "a tiny screen", { "--size", "2x2", "--frames", "3" }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string webp = render(c.args + std::vector<std::string> { "--settings", "/dev/null" }, "--animation");
        WebPAnimDecoderOptions options;
        ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
        const WebPData data { reinterpret_cast<const uint8_t*>(webp.data()), webp.size() };
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
        ASSERT_NE(decoder, nullptr) << "not an animated WebP";
        WebPAnimInfo info;
        ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
        EXPECT_EQ(info.frame_count, uint32_t(c.frames));
        int timestamp = 0, decoded = 0;
        uint8_t* pixels = nullptr;
        while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
            decoded++;
        EXPECT_EQ(decoded, c.frames);
        EXPECT_EQ(timestamp, c.frames * 25);
        WebPAnimDecoderDelete(decoder);
    }
}

} // namespace
