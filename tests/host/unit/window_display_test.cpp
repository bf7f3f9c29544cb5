// The window display on SDL's dummy video driver, whose window surface is
// plain memory in XRGB8888: what the saver draws into a window, directly or
// through its view, against what it draws on a display in memory.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addon/addon_loader.h"
#include "common/fake_clock.h"
#include "runner/live_run.h"
#include "sdl/sdl_window.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned seed = 11;
constexpr int32 frames = 120;

class DummyVideo : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

    std::unique_ptr<BScreenSaver> saver()
    {
        BMessage settings;
        return fAddOn.instantiate(&settings);
    }

private:
    AddOn fAddOn { MOTESWARM_ADDON_PATH };
};

// Each row's pixels, without any padding.
std::vector<uint8> rows_of(const uint8* bits, int32 width, int32 height, int32 bytes_per_row)
{
    std::vector<uint8> out;
    for (int32 y = 0; y < height; y++)
        out.insert(out.end(), bits + int64(y) * bytes_per_row, bits + int64(y) * bytes_per_row + width * 4);
    return out;
}

std::vector<uint8> in_memory(BScreenSaver& saver, int32 width, int32 height, FrameBufferAccess access)
{
    emulation::Display display(width, height, B_RGB32);
    SaverRunner runner(display);
    runner.start(saver, seed, access);
    for (int32 f = 0; f < frames; f++)
        runner.draw(f);
    runner.stop();
    const emulation::FrameBuffer& p = display.Pixels();
    return rows_of(p.Bits(), width, height, p.BytesPerRow());
}

std::vector<uint8> in_window(BScreenSaver& saver, int32 width, int32 height, FrameBufferAccess access)
{
    SdlWindow window(WindowOptions { width, height, false, access });
    // Either way into the window's own pixels: nothing is copied.
    EXPECT_TRUE(window.pixels().draws_into_window());
    SaverRunner runner(window.display());
    FakeClock clock;
    TickPacer pacer(clock);
    run_live(runner, saver, window, pacer, LivePlan { frames, seed, access }, [] { return false; });
    const SDL_Surface* s = SDL_GetWindowSurface(window.window());
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_XRGB8888);
    return rows_of(static_cast<const uint8*>(s->pixels), s->w, s->h, s->pitch);
}

// The first pixel that differs, or "none".
std::string first_difference(const std::vector<uint8>& a, const std::vector<uint8>& b, int32 width)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    if (at == static_cast<std::ptrdiff_t>(a.size()))
        return "none";
    const auto pixel = at / 4;
    return "(" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ")";
}

} // namespace

TEST_F(DummyVideo, TheWindowShowsWhatTheSaverDrawsInMemory)
{
    for (const FrameBufferAccess access : { FrameBufferAccess::direct, FrameBufferAccess::view_only }) {
        const auto expected = in_memory(*saver(), 300, 200, access);
        const auto shown = in_window(*saver(), 300, 200, access);
        ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](uint8 b) { return b != 0; }), 0);
        EXPECT_EQ(first_difference(shown, expected, 300), "none")
            << (access == FrameBufferAccess::direct ? "direct" : "through the view");
    }
}

namespace {

// What the host says of the frame buffer, and whether the new pixels were
// black when it said so.
struct Connection {
    bool stop;
    void* bits;
    int32 bytes_per_row;
    clipping_rect bounds;
    bool black;
};

// Writes into every corner of the frame buffer it was given on each frame,
// so that memory given up too early shows under the address sanitizer.
class DirectProbe : public BScreenSaver {
public:
    DirectProbe() : BScreenSaver(nullptr, 0) {}

    void DirectConnected(direct_buffer_info* info) override
    {
        const bool stop = (info->buffer_state & B_DIRECT_MODE_MASK) == B_DIRECT_STOP;
        connections.push_back({ stop, info->bits, info->bytes_per_row, info->window_bounds, stop || all_black(*info) });
        fInfo = stop ? std::nullopt : std::optional<direct_buffer_info>(*info);
    }
    void Draw(BView* view, int32) override
    {
        bounds.push_back(view->Bounds());
        if (!fInfo)
            return;
        const clipping_rect& b = fInfo->window_bounds;
        for (const int32 y : { b.top, b.bottom }) {
            for (const int32 x : { b.left, b.right })
                std::memset(static_cast<uint8*>(fInfo->bits) + int64(y) * fInfo->bytes_per_row + x * 4, 0x7f, 4);
        }
    }

    std::vector<Connection> connections;
    std::vector<BRect> bounds;

private:
    static bool all_black(const direct_buffer_info& info)
    {
        for (int32 y = 0; y <= info.window_bounds.bottom; y++) {
            const uint8* row = static_cast<const uint8*>(info.bits) + int64(y) * info.bytes_per_row;
            if (std::any_of(row, row + (info.window_bounds.right + 1) * 4, [](uint8 b) { return b != 0; }))
                return false;
        }
        return true;
    }

    std::optional<direct_buffer_info> fInfo;
};

// The window, resized by the test before some frames, as a person would.
class ResizedWindow : public LiveOutput {
public:
    ResizedWindow(SdlWindow& window, std::vector<std::pair<int32, SDL_Point>> sizes)
        : fWindow(window), fSizes(std::move(sizes))
    {
    }
    emulation::Display& display() override { return fWindow.display(); }
    bool handle_events(SaverRunner& runner) override
    {
        for (const auto& [frame, size] : fSizes) {
            if (frame == fFrame)
                SDL_SetWindowSize(fWindow.window(), size.x, size.y);
        }
        fFrame++;
        return fWindow.handle_events(runner);
    }
    void present() override { fWindow.present(); }

private:
    SdlWindow& fWindow;
    std::vector<std::pair<int32, SDL_Point>> fSizes;
    int32 fFrame = 0;
};

int32 run_resized(BScreenSaver& saver, int32 count, std::vector<std::pair<int32, SDL_Point>> sizes,
    FrameBufferAccess access = FrameBufferAccess::direct)
{
    SdlWindow window(WindowOptions { 300, 200, false, access });
    ResizedWindow resized(window, std::move(sizes));
    SaverRunner runner(window.display());
    FakeClock clock;
    TickPacer pacer(clock);
    return run_live(runner, saver, resized, pacer, LivePlan { count, seed, access }, [] { return false; });
}

std::string text(const clipping_rect& r)
{
    return std::to_string(r.right - r.left + 1) + "x" + std::to_string(r.bottom - r.top + 1);
}

} // namespace

// Before the window's pixels go the saver hears B_DIRECT_STOP; then a start
// with the new pixels, black, their size and stride; the view follows. A
// size asked for twice is one change.
TEST_F(DummyVideo, AResizeReconnectsDirectDrawing)
{
    DirectProbe probe;
    const SDL_Point small { 200, 100 }, large { 350, 250 }, tiny { 120, 90 };
    run_resized(probe, 12, { { 3, small }, { 6, large }, { 9, large }, { 10, tiny } });

    std::string sizes;
    for (const Connection& c : probe.connections)
        sizes += (c.stop ? "stop " : "start ") + text(c.bounds) + (c.black ? "" : " not black") + ", ";
    EXPECT_EQ(sizes,
        "start 300x200, stop 300x200, start 200x100, stop 200x100, start 350x250, "
        "stop 350x250, start 120x90, stop 120x90, ");
    for (size_t i = 1; i < probe.connections.size(); i += 2) {
        EXPECT_EQ(probe.connections[i].bits, probe.connections[i - 1].bits) << "a stop for other pixels";
        EXPECT_GE(probe.connections[i - 1].bytes_per_row, (probe.connections[i - 1].bounds.right + 1) * 4);
    }
    ASSERT_EQ(probe.bounds.size(), 12u);
    EXPECT_EQ(probe.bounds[2], BRect(0, 0, 299, 199));
    EXPECT_EQ(probe.bounds[3], BRect(0, 0, 199, 99));
    EXPECT_EQ(probe.bounds[11], BRect(0, 0, 119, 89));
}

// The real saver, drawing straight into a window resized under it again and
// again: under the address sanitizer, no write lands in pixels given up.
TEST_F(DummyVideo, TheSaverSurvivesManyResizes)
{
    std::vector<std::pair<int32, SDL_Point>> sizes;
    for (int32 f = 5; f < 300; f += 7)
        sizes.push_back({ f, SDL_Point { 120 + (f * 37) % 500, 90 + (f * 53) % 400 } });
    for (const FrameBufferAccess access : { FrameBufferAccess::direct, FrameBufferAccess::view_only })
        EXPECT_EQ(run_resized(*saver(), 300, sizes, access), 300);
}
