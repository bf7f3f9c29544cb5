/*
 * Paints a small screen step by step, encodes each state as a frame of an animated WebP, then
 * decodes the result and compares it pixel for pixel with what was on the screen. Two writers get
 * the same frames: one hands its bytes to a callback at the end, the other writes into an
 * in-memory file, and both must give identical bytes. Paints accumulate on one screen within a
 * case, so each frame's pixels are copied out before the next paint.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulation/frame_buffer.h"
#include "encoders/animation_file.h"
#include "file_text.h"
#include "outputs/screen_pixels.h"
#include "webp_frames.h"

namespace {

constexpr int32 width = 7;
constexpr int32 height = 5;
constexpr int tick_ms = 25;

void set_pixel(const emulation::FrameBuffer& screen, int32 x, int32 y, uint32 bgrx)
{
    // Copied as a native word: on a little-endian host 0x00ff8040 lands as the bytes 40 80 ff 00,
    // blue first.
    std::memcpy(screen.RowAt(y) + x * 4, &bgrx, 4);
}

// A change made to the screen before a frame is added.
using Paint = std::function<void(const emulation::FrameBuffer&)>;

const Paint unchanged = [](const emulation::FrameBuffer&) {};

Paint dot(int32 x, int32 y, uint32 color)
{
    // Captured by value, since the paint runs long after this call has returned.
    return [=](const emulation::FrameBuffer& screen) { set_pixel(screen, x, y, color); };
}

Paint fill(uint32 color)
{
    return [=](const emulation::FrameBuffer& screen) {
        for (int32 y = 0; y < height; y++)
            for (int32 x = 0; x < width; x++)
                set_pixel(screen, x, y, color);
    };
}

// Every decoded frame must be exactly the screen as it was when added, at
// one frame a tick, whatever rectangle and blending the writer chose.
TEST(AnimationFileTest, DecodedFramesAreTheScreens)
{
    struct Case {
        const char* name;
        std::vector<Paint> frames;
    };
    // WebP stores frame offsets halved, so a rectangle can only start at even coordinates: the
    // change at (5, 3) needs one from (4, 2) or earlier.
    const std::vector<Case> cases {
        { "one frame", { dot(3, 2, 0x00ff8040) } },
        { "nothing changes", { unchanged, unchanged, unchanged } },
        { "a pixel at odd coordinates", { unchanged, dot(5, 3, 0x00123456), unchanged } },
        { "the far corner", { fill(0x00202020), dot(6, 4, 0x00ffffff), dot(6, 4, 0x00000000) } },
        { "a change undone", { dot(1, 1, 0x00ff0000), dot(1, 1, 0x00000000), dot(1, 1, 0x00ff0000) } },
        { "every pixel", { fill(0x00ffffff), fill(0x00000000), fill(0x00808080) } },
        { "two distant pixels",
            { unchanged,
                [](const emulation::FrameBuffer& s) {
                    // Opposite corners: a single rectangle around both pixels is the whole screen.
                    set_pixel(s, 0, 0, 0x0000ff00);
                    set_pixel(s, 6, 4, 0x000000ff);
                } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const emulation::FrameBuffer screen(width, height, B_RGB32);
        // Cases that begin with an unchanged frame show this black.
        std::memset(screen.Bits(), 0, screen.SizeInBytes());
        const ScreenPixels pixels(B_RGB32);
        AnimationFile animation(width, height);
        // The same frames written in place into a file of the output's own.
        const int own = memfd_create("animation", MFD_CLOEXEC);
        ASSERT_GE(own, 0);
        AnimationFile in_place(width, height, own, "the output");
        std::vector<std::vector<uint32>> shown;
        for (size_t n = 0; n < c.frames.size(); n++) {
            c.frames[n](screen);
            std::vector<uint32> argb(size_t(width) * height);
            for (int32 y = 0; y < height; y++)
                pixels.read_row(screen, y, argb.data() + size_t(y) * width);
            shown.push_back(argb);
            // Takes the time the frame appears; the last frame's end comes only from finish.
            animation.add(screen, int(n) * tick_ms);
            in_place.add(screen, int(n) * tick_ms);
        }
        std::string file;
        animation.finish(int(c.frames.size()) * tick_ms,
            [&file](const void* data, size_t size) { file.append(static_cast<const char*>(data), size); });
        in_place.finish(int(c.frames.size()) * tick_ms,
            [](const void*, size_t) { ADD_FAILURE() << "bytes written in place were given out again"; });
        // Opening the descriptor's path anew reads from the start, wherever the writer left its
        // offset; it must happen before the close, which frees the file.
        EXPECT_EQ(read_file("/proc/self/fd/" + std::to_string(own)), file) << "written in place";
        close(own);

        WebPAnimInfo info {};
        size_t n = 0;
        for_each_webp_frame(file, &info, [&](int, int timestamp, const uint8_t* rgba) {
            // Keeps shown[n] in range below.
            if (n >= shown.size()) {
                ADD_FAILURE() << "more frames than ticks";
                return false;
            }
            // The decoder reports when a frame ends: frame 0, added at 0, comes back as 25.
            EXPECT_EQ(timestamp, int(n + 1) * tick_ms) << "frame " << n;
            std::vector<uint32> decoded(size_t(width) * height);
            for (size_t i = 0; i < decoded.size(); i++)
                decoded[i] = uint32(rgba[i * 4 + 3]) << 24 | uint32(rgba[i * 4]) << 16 | uint32(rgba[i * 4 + 1]) << 8
                    | rgba[i * 4 + 2];
            EXPECT_EQ(decoded, shown[n]) << "frame " << n;
            n++;
            return true;
        });
        EXPECT_EQ(info.frame_count, uint32_t(c.frames.size()));
        // Zero means the animation repeats forever.
        EXPECT_EQ(info.loop_count, 0u);
        EXPECT_EQ(info.bgcolor, 0xff000000u) << "opaque black";
        // Catches a decode that stops early, whose missing frames would otherwise go uncompared.
        EXPECT_EQ(n, c.frames.size());
    }
}

} // namespace
