// The window display on an X server of the test's own: what the server shows
// of the window, read back, against what the saver draws in memory. Only the
// tiles that changed go to the server, so a tile missed shows here.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "addon/addon_loader.h"
#include "common/fake_clock.h"
#include "display/written_pages.h"
#include "runner/live_run.h"
#include "sdl/sdl_window.h"
#include "x11/foreign_window.h"
#include "x_readback.h"
#include "xvfb_server.h"

namespace {

constexpr unsigned seed = 5;
constexpr int32 frames = 150;
constexpr int32 width = 640;
constexpr int32 height = 480;

struct DepthCase {
    int depth;
    color_space format;
    int colour_bytes; // the bytes of a pixel that hold colour
};

class XWindowDisplay : public testing::TestWithParam<DepthCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fServer.display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", fServer.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

    std::unique_ptr<BScreenSaver> saver()
    {
        BMessage settings;
        return fAddOn.instantiate(&settings);
    }

private:
    XvfbServer fServer { 800, 600, GetParam().depth };
    AddOn fAddOn { MOTESWARM_ADDON_PATH };
};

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
    const int size = colour_bytes == 3 ? 4 : colour_bytes;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            out.insert(out.end(), p.RowAt(y) + x * size, p.RowAt(y) + x * size + colour_bytes);
    }
    return out;
}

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
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    if (at == static_cast<std::ptrdiff_t>(a.size()))
        return "none";
    const auto pixel = at / colour_bytes;
    return "(" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ")";
}

} // namespace

TEST_P(XWindowDisplay, ShowsWhatTheSaverDrawsInMemory)
{
    const DepthCase& c = GetParam();
    for (const FrameBufferAccess access : { FrameBufferAccess::direct, FrameBufferAccess::view_only }) {
        const char* path = access == FrameBufferAccess::direct ? "direct" : "through the view";
        const std::vector<uint8> expected = in_memory(*saver(), c.format, c.colour_bytes, access);
        SdlWindow window(WindowOptions { width, height, false, access });
        EXPECT_TRUE(window.pixels().draws_into_window()) << path;
        EXPECT_EQ(window.display().Pixels().Format(), c.format) << path;
        SaverRunner runner(window.display());
        FakeClock clock;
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

INSTANTIATE_TEST_SUITE_P(Depths, XWindowDisplay,
    testing::Values(DepthCase { 24, B_RGB32, 3 }, DepthCase { 16, B_RGB16, 2 }),
    [](const testing::TestParamInfo<DepthCase>& info) { return "depth" + std::to_string(info.param.depth); });

// Whether the kernel tells the written pages of memory of the process's own.
bool kernel_tells_written_pages()
{
    std::vector<uint8> block(size_t(1) << 16);
    return WrittenPages::watch(block.data(), block.size()) != nullptr;
}

// The hack draws on the window as on another program's, through Xlib alone,
// in the window's format: directly, the saver's frame buffer is the window's
// shared image itself, and the written pages of that memory are told.
TEST_P(XWindowDisplay, HackShowsWhatTheSaverDrawsInMemory)
{
    const DepthCase& c = GetParam();
    for (const FrameBufferAccess access : { FrameBufferAccess::direct, FrameBufferAccess::view_only }) {
        const bool direct = access == FrameBufferAccess::direct;
        const char* path = direct ? "direct" : "through the view";
        const std::vector<uint8> expected = in_memory(*saver(), c.format, c.colour_bytes, access);
        SdlWindow holder(WindowOptions { width, height, false, access });
        {
            ForeignWindow hack(x_window_id(holder.window()), ForeignWindow::Options { access });
            // Directly into the image; through the view on a screen of the
            // host's, from which what changed is copied into the image packed.
            EXPECT_EQ(hack.pixels().draws_into_window(), direct) << path;
            EXPECT_EQ(hack.display().Pixels().Format(), c.format) << path;
            SaverRunner runner(hack.display());
            FakeClock clock;
            TickPacer pacer(clock);
            const std::unique_ptr<BScreenSaver> s = saver();
            run_live(runner, *s, hack, pacer, LivePlan { frames, seed, access }, [] { return false; });
            if (direct && kernel_tells_written_pages()) {
                EXPECT_TRUE(hack.pixels().watches_pages());
            }
            // Gone, it has closed its connection: the server took every put.
        }
        const WindowImage shown = read_back(holder.window());
        ASSERT_EQ(shown.width, width);
        ASSERT_EQ(shown.height, height);
        EXPECT_EQ(first_difference(colour_of(shown, c.colour_bytes), expected, c.colour_bytes), "none") << path;
    }
}

// The figures of --fps show on screen over the swarm; the saver's own pixels
// never hold them.
TEST_P(XWindowDisplay, TheFpsOverlayIsShownButNotDrawnIntoTheSaversPixels)
{
    const DepthCase& c = GetParam();
    const std::vector<uint8> expected = in_memory(*saver(), c.format, c.colour_bytes, FrameBufferAccess::direct);
    WindowOptions options { width, height, false, FrameBufferAccess::direct };
    options.show_fps = true;
    SdlWindow window(options);
    SaverRunner runner(window.display());
    FakeClock clock;
    TickPacer pacer(clock);
    const std::unique_ptr<BScreenSaver> s = saver();
    run_live(runner, *s, window, pacer, LivePlan { frames, seed, FrameBufferAccess::direct }, [] { return false; });

    const emulation::FrameBuffer& pixels = window.display().Pixels();
    std::vector<uint8> saver_pixels;
    const int size = c.colour_bytes == 3 ? 4 : c.colour_bytes;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            saver_pixels.insert(saver_pixels.end(), pixels.RowAt(y) + x * size,
                pixels.RowAt(y) + x * size + c.colour_bytes);
    }
    EXPECT_EQ(first_difference(saver_pixels, expected, c.colour_bytes), "none");

    // Bright text in the bottom left corner, and nowhere else a difference.
    const std::vector<uint8> shown = colour_of(read_back(window.window()), c.colour_bytes);
    ASSERT_EQ(shown.size(), expected.size());
    int64 lit_in_corner = 0;
    int64 differ_elsewhere = 0;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            const size_t at = (size_t(y) * width + x) * size_t(c.colour_bytes);
            const bool differs = std::memcmp(&shown[at], &expected[at], size_t(c.colour_bytes)) != 0;
            const bool corner = x < 200 && y >= height - 60;
            lit_in_corner += corner && shown[at] > 0xc0 && shown[at + 1] > 0xc0;
            differ_elsewhere += !corner && differs;
        }
    }
    EXPECT_GT(lit_in_corner, 20);
    EXPECT_EQ(differ_elsewhere, 0);
}

namespace {

// Changes the whole screen on each of its first frames, then one small block
// a frame: presentation goes whole while most changes, then back to tiles.
class BusyThenQuiet : public BScreenSaver {
public:
    static constexpr int32 busy = 60;

    BusyThenQuiet() : BScreenSaver(nullptr, 0) {}
    void Draw(BView* view, int32 frame) override
    {
        const uint8 level = static_cast<uint8>(frame * 37);
        view->SetHighColor(level, uint8(255 - level), uint8(level / 2));
        if (frame < busy)
            view->FillRect(view->Bounds());
        else
            view->FillRect(BRect(frame % 50 * 10, 40, frame % 50 * 10 + 7, 47));
    }
};

} // namespace

TEST_P(XWindowDisplay, PresentsWholeFramesWhileMostChangesThenTilesAgain)
{
    SdlWindow window(WindowOptions { width, height, false, FrameBufferAccess::view_only });
    SaverRunner runner(window.display());
    FakeClock clock;
    TickPacer pacer(clock);
    BusyThenQuiet saver;
    const int64 whole = int64(width) * height;
    std::vector<int64> presented;
    class Watch : public LiveOutput {
    public:
        Watch(SdlWindow& w, std::vector<int64>& p) : fWindow(w), fPresented(p) {}
        emulation::Display& display() override { return fWindow.display(); }
        bool handle_events(SaverRunner& r) override { return fWindow.handle_events(r); }
        void present() override
        {
            fWindow.present();
            fPresented.push_back(fWindow.pixels().pixels_presented());
        }

    private:
        SdlWindow& fWindow;
        std::vector<int64>& fPresented;
    } watch(window, presented);
    run_live(runner, saver, watch, pacer, LivePlan { BusyThenQuiet::busy + 50, 1, FrameBufferAccess::view_only },
        [] { return false; });

    ASSERT_EQ(presented.size(), size_t(BusyThenQuiet::busy + 50));
    EXPECT_EQ(presented[1], whole) << "a frame that changed all of the window";
    EXPECT_EQ(presented[20], whole);
    EXPECT_LT(presented.back(), whole / 20);
    const emulation::FrameBuffer& p = window.display().Pixels();
    const int size = GetParam().colour_bytes == 3 ? 4 : GetParam().colour_bytes;
    std::vector<uint8> expected;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            expected.insert(expected.end(), p.RowAt(y) + x * size, p.RowAt(y) + x * size + GetParam().colour_bytes);
    }
    EXPECT_EQ(first_difference(colour_of(read_back(window.window()), GetParam().colour_bytes), expected,
                  GetParam().colour_bytes),
        "none");
}
