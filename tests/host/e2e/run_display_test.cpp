#include <gtest/gtest.h>

#include <cctype>

#include "case_names.h"
#include "display_fixture.h"

// `moteswarm run` on the test's X server: its window's last frame, kept by
// the x_window tool after the window is gone, is what render writes for the
// same seed and size, byte for byte.
namespace {

struct RunCase {
    const char* what;
    int depth;
    std::vector<std::string> run_args;
    std::vector<std::string> render_args;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

// The bytes of a render in B_RGB32 as a window of depth 30 holds them: each
// channel widened to 10 bits, its top bits repeated below.
std::string widened_to_30_bits(std::string rgb32)
{
    for (size_t at = 0; at + 4 <= rgb32.size(); at += 4) {
        uint32_t v = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const uint32_t c = static_cast<unsigned char>(rgb32[at + shift / 8]);
            v |= (c << 2 | c >> 6) << (shift / 8 * 10);
        }
        for (int b = 0; b < 4; b++)
            rgb32[at + b] = char(v >> (8 * b));
    }
    return rgb32;
}

class RunPixels : public DisplayTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunPixels, LastFrameIsWhatRenderWrites)
{
    const RunCase& c = GetParam();
    start_server(320, 240, c.depth);
    const std::filesystem::path kept = path("last-frame");
    const Started keeper = start({ "last-frame", kept.string() }, {}, X_WINDOW_TOOL);
    ASSERT_TRUE(wait_for_log_part(keeper.scratch / "stdout", "ready\n"));

    const std::vector<std::string> args { "--size", "256x160", "--seed", "5", "--frames", "60", "--settings",
        "/dev/null" };
    const Outcome ran = run(std::vector<std::string> { "run" } + args + c.run_args, display_env());
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Outcome kept_frame = wait_program(keeper);
    ASSERT_EQ(kept_frame.status, 0) << kept_frame.err;

    std::string rendered = render(args + c.render_args);
    if (c.depth == 24)
        rendered = without_fourth_bytes(rendered);
    if (c.depth == 30)
        rendered = widened_to_30_bits(rendered);
    const std::string shown = read_file(kept);
    ASSERT_EQ(shown.size(), rendered.size());
    EXPECT_GT(nonzero_bytes(shown), 0u);
    EXPECT_TRUE(shown == rendered) << c.what;
}

const std::vector<RunCase> run_cases {
    { "depth 24, direct", 24, { "--direct" }, {} },
    { "depth 24, through the view", 24, { "--no-direct" }, { "--no-direct" } },
    { "depth 16, direct", 16, { "--direct" }, { "--format", "rgb16" } },
    { "depth 16, through the view", 16, { "--no-direct" }, { "--format", "rgb16", "--no-direct" } },
    // SDL gives this window no surface: the host's own X path converts.
    { "depth 30, converted", 30, { "--direct" }, {} },
};

INSTANTIATE_TEST_SUITE_P(Windows, RunPixels, testing::ValuesIn(run_cases), NamedByWhat());

} // namespace
