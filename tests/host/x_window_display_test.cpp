// The window display on an X server of the test's own: what the server shows
// of the window, read back, against what the saver draws in memory. Only the
// tiles that changed go to the server, so a tile missed shows here.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "addon/addon_loader.h"
#include "displays/sdl_window.h"
#include "runner/live_run.h"
#include "x_readback.h"
#include "xvfb_server.h"

namespace {

// The run in memory and the run in the window share this seed and the frame count, so their last
// pictures can be compared byte by byte.
constexpr unsigned seed = 5;
constexpr int32 frames = 150;
constexpr int32 width = 640;
constexpr int32 height = 480;

// A clock that moves only when someone sleeps on it, and then jumps straight to the deadline, so
// paced frames cost no real waiting. The maximum keeps a deadline already past from turning time
// back.
class InstantClock : public HostClock {
public:
    time_point now() override { return fNow; }
    void sleep_until(time_point deadline) override { fNow = std::max(fNow, deadline); }

private:
    time_point fNow {};
};

struct DepthCase {
    int depth;
    color_space format;
    int colour_bytes; // the bytes of a pixel that hold colour
};

// Gives each test its own X server at the depth of the case and steers SDL to it through the
// environment. The server is a member, so it has been started, or has failed to, before SetUp asks
// for its display; a failure there keeps the test body from running.
class XWindowDisplay : public testing::TestWithParam<DepthCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fServer.display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", fServer.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

    // Each call makes a new saver, so no state is carried from one run into the next.
    std::unique_ptr<BScreenSaver> saver()
    {
        BMessage settings;
        return fAddOn.instantiate(&settings);
    }

private:
    XvfbServer fServer { 800, 600, GetParam().depth };
    AddOn fAddOn { MOTESWARM_ADDON_PATH };
};

// Draws all the frames without a window and returns the last picture as colour bytes, row by row
// from the top with nothing between rows, the layout colour_of() also produces.
std::vector<uint8> in_memory(BScreenSaver& saver, color_space format, int colour_bytes, FrameBufferAccess access)
{
    emulation::Display display(width, height, format);
    SaverRunner runner(display);
    runner.start(saver, seed, access);
    for (int32 f = 0; f < frames; f++)
        runner.draw(f);
    runner.stop();
    std::vector<uint8> out;
    const emulation::FrameBuffer& p = display.Pixels();
    // Three colour bytes sit in a four-byte pixel, whose last byte is left out of the comparison.
    // Pixel 10 of a row then starts at byte 40, and bytes 40 to 42 are copied.
    const int size = colour_bytes == 3 ? 4 : colour_bytes;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            out.insert(out.end(), p.RowAt(y) + x * size, p.RowAt(y) + x * size + colour_bytes);
    }
    return out;
}

// Keeps the first colour_bytes of each pixel read back and steps by the image's own pixel size. An
// incomplete pixel at the end is left out.
std::vector<uint8> colour_of(const WindowImage& image, int colour_bytes)
{
    std::vector<uint8> out;
    for (size_t i = 0; i + image.bytes_per_pixel <= image.rows.size(); i += size_t(image.bytes_per_pixel))
        out.insert(out.end(), image.rows.begin() + std::ptrdiff_t(i),
            image.rows.begin() + std::ptrdiff_t(i) + colour_bytes);
    return out;
}

std::string first_difference(const std::vector<uint8>& a, const std::vector<uint8>& b, int colour_bytes)
{
    // The sizes must agree first, because std::mismatch would read past the end of a shorter b.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    if (at == static_cast<std::ptrdiff_t>(a.size()))
        return "none";
    // With three colour bytes, a difference at byte 1930 is in pixel 643, reported as (3, 1) in
    // rows of 640.
    const auto pixel = at / colour_bytes;
    return "(" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ")";
}

} // namespace

TEST_P(XWindowDisplay, ShowsWhatTheSaverDrawsInMemory)
{
    const DepthCase& c = GetParam();
    // Both ways of drawing are checked, each against a picture made in memory with the same
    // access.
    for (const FrameBufferAccess access : { FrameBufferAccess::direct, FrameBufferAccess::view_only }) {
        const char* path = access == FrameBufferAccess::direct ? "direct" : "through the view";
        const std::vector<uint8> expected = in_memory(*saver(), c.format, c.colour_bytes, access);
        SdlWindow window(WindowOptions { width, height, false, access });
        EXPECT_EQ(window.pixels().draws_into_window(), access == FrameBufferAccess::direct) << path;
        EXPECT_EQ(window.display().Pixels().Format(), c.format) << path;
        SaverRunner runner(window.display());
        InstantClock clock;
        TickPacer pacer(clock);
        const std::unique_ptr<BScreenSaver> s = saver();
        run_live(runner, *s, window, pacer, LivePlan { frames, seed, access }, [] { return false; });

        const WindowImage shown = read_back(window.window());
        ASSERT_EQ(shown.width, width);
        ASSERT_EQ(shown.height, height);
        EXPECT_EQ(first_difference(colour_of(shown, c.colour_bytes), expected, c.colour_bytes), "none") << path;
        // At the default settings a frame changes a small part of the window.
        EXPECT_LT(window.pixels().pixels_presented(), int64(width) * height / 4) << path;
    }
}

// At depth 24 three of the four bytes are compared, at depth 16 both bytes. The cases are named
// depth24 and depth16.
INSTANTIATE_TEST_SUITE_P(Depths, XWindowDisplay,
    testing::Values(DepthCase { 24, B_RGB32, 3 }, DepthCase { 16, B_RGB16, 2 }),
    [](const testing::TestParamInfo<DepthCase>& info) { return "depth" + std::to_string(info.param.depth); });
