#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "host_fixture.h"

namespace {

struct Layout {
    const char* format;
    int pixel_size;
    int stride; // 0: the tight row
};

// Every format, each with a tight row and with a padded one.
constexpr Layout layouts[] = {
    { "rgb32", 4, 0 },
    { "rgb32", 4, 1100 },
    { "rgba32", 4, 0 },
    { "rgba32", 4, 1028 },
    { "rgb24", 3, 0 },
    { "rgb24", 3, 771 },
    { "rgb16", 2, 0 },
    { "rgb16", 2, 520 },
    { "rgb15", 2, 0 },
    { "rgb15", 2, 513 },
    { "rgba15", 2, 0 },
    { "rgba15", 2, 600 },
};

constexpr int width = 256;
constexpr int height = 160;

class RenderLayout : public HostTest, public testing::WithParamInterface<Layout> {
protected:
    std::vector<std::string> screen() const
    {
        const Layout& l = GetParam();
        std::vector<std::string> args = small_screen + std::vector<std::string> { "--format", l.format };
        if (l.stride != 0)
            args = args + std::vector<std::string> { "--stride", std::to_string(l.stride) };
        return args;
    }
    int stride() const { return GetParam().stride != 0 ? GetParam().stride : width * GetParam().pixel_size; }
};

// The bytes after the last frame depend on the seed alone: not on the run,
// and not on the frame buffer moving under the saver.
TEST_P(RenderLayout, SameSeedGivesSameBytes)
{
    const std::string first = render(screen() + std::vector<std::string> { "--seed", "7" });
    ASSERT_EQ(first.size(), size_t(stride()) * height);
    EXPECT_GT(nonzero_bytes(first), 0u) << "the swarm drew nothing";
    EXPECT_EQ(render(screen() + std::vector<std::string> { "--seed", "7" }), first);
    for (const char* every : { "1", "7" })
        EXPECT_EQ(render(screen() + std::vector<std::string> { "--seed", "7", "--reconnect-every", every }), first)
            << "--reconnect-every " << every;
    EXPECT_NE(render(screen() + std::vector<std::string> { "--seed", "8" }), first);

    // Padding past each row's pixels is the saver's to leave alone.
    const int row = width * GetParam().pixel_size;
    size_t padding = 0;
    for (int y = 0; y < height; y++)
        padding += nonzero_bytes(first.substr(size_t(y) * stride() + row, size_t(stride() - row)));
    EXPECT_EQ(padding, 0u);
}

// Without direct access the saver draws through the view, whose blocks are a
// pixel wider and taller than direct ones: as repeatable, but other bytes.
TEST_P(RenderLayout, NoDirectDrawsThroughTheView)
{
    const std::string direct = render(screen() + std::vector<std::string> { "--seed", "7" });
    const std::string view = render(screen() + std::vector<std::string> { "--seed", "7", "--no-direct" });
    ASSERT_EQ(view.size(), direct.size());
    EXPECT_GT(nonzero_bytes(view), nonzero_bytes(direct));
    EXPECT_EQ(render(screen() + std::vector<std::string> { "--seed", "7", "--no-direct" }), view);
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderLayout, testing::ValuesIn(layouts),
    [](const testing::TestParamInfo<Layout>& info) {
        return std::string(info.param.format) + (info.param.stride != 0 ? "_padded" : "_tight");
    });

using Render = HostTest;

// Rows of 4 KiB are laid out longer in memory, which no output shows: the
// raw file has rows of the width, the same bytes as on rows asked for at
// exactly that length, in either way of drawing; a stride asked for is kept.
TEST_F(Render, LongerRowsInMemoryNeverReachTheFiles)
{
    constexpr size_t row = 1024 * 4;
    constexpr size_t asked_row = 4160;
    constexpr size_t rows = 160;
    for (const bool view : { false, true }) {
        SCOPED_TRACE(view ? "through the view" : "directly");
        std::vector<std::string> screen { "--size", "1024x160", "--frames", "60", "--seed", "7" };
        if (view)
            screen.emplace_back("--no-direct");
        const std::vector<std::string> exact = screen + std::vector<std::string> { "--stride", "4096" };
        const std::string bytes = render(screen);
        ASSERT_EQ(bytes.size(), row * rows);
        EXPECT_GT(nonzero_bytes(bytes), 0u);
        EXPECT_EQ(render(exact), bytes);
        EXPECT_EQ(render(screen, "--png"), render(exact, "--png"));
        const std::string asked = render(screen + std::vector<std::string> { "--stride", "4160" });
        ASSERT_EQ(asked.size(), asked_row * rows);
        for (size_t y = 0; y < rows; y++)
            ASSERT_EQ(asked.substr(y * asked_row, row), bytes.substr(y * row, row)) << "row " << y;
    }
}

// A screen too small for direct blocks still shows the swarm through the view.
TEST_F(Render, TinyScreenDrawsOnlyThroughTheView)
{
    const std::vector<std::string> tiny { "--size", "64x48", "--frames", "60", "--seed", "3" };
    EXPECT_EQ(nonzero_bytes(render(tiny)), 0u);
    EXPECT_GT(nonzero_bytes(render(tiny + std::vector<std::string> { "--no-direct" })), 0u);
}

// The module seeds itself from the clock, which counts whole seconds.
TEST_F(Render, WithoutSeedEveryRunDiffers)
{
    const std::string first = render(small_screen);
    const std::time_t seeded_by = std::time(nullptr);
    while (std::time(nullptr) <= seeded_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(render(small_screen), first);
}

} // namespace
