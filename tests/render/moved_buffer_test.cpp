#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pixel_format.h"
#include "render_stage.h"
#include "swarm_run.h"

namespace {

// The smallest screen whose blocks are 2 x 2.
constexpr int32 width = 412;
constexpr int32 height = 310;
// Long enough for sparks to die, fade and be spawned again.
constexpr int32 frames = 1000;
constexpr unsigned seed = 2024;
// The buffer moves before these frames; twice in a row once, so that some
// addresses are two descriptions old.
constexpr int32 moves[] = { 40, 41, 300, 700 };
// Here it moves between the step and the render pass, as the host's thread
// may move it: the newest points too were recorded under the old description.
constexpr int32 moves_mid_frame[] = { 150, 520 };
constexpr Settings swarm { 16, 24, -3, false };

struct MoveCase {
    color_space format;
    int32 row_padding;
    bool stop_first; // a stop for the old buffer, then a start for the new one
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << format_name(c.format) << ", padding " << c.row_padding
         << (c.stop_first ? ", stop then start" : ", moved in place");
}

template <size_t n> bool is_one_of(const int32 (&chosen)[n], int32 frame)
{
    return std::find(std::begin(chosen), std::end(chosen), frame) != std::end(chosen);
}

size_t screen_hash(const emulation::FrameBuffer& s)
{
    return std::hash<std::string_view> {}(std::string_view(reinterpret_cast<const char*>(s.Bits()), s.SizeInBytes()));
}

void move_buffer(SwarmRun& run, bool stop_first)
{
    direct_buffer_info old = describe(run.screen);
    run.relocate();
    ASSERT_NE(static_cast<void*>(run.screen.Bits()), old.bits);
    if (stop_first) {
        old.buffer_state = B_DIRECT_STOP;
        direct_connected(run.direct, &old);
        run.connect(B_DIRECT_START);
    } else {
        run.connect(B_DIRECT_MODIFY | B_BUFFER_MOVED);
    }
}

struct Outcome {
    std::vector<size_t> hashes; // of the screen after each frame
    int32 respawns;
    bool drew;
};

Outcome run_swarm(const MoveCase& c, bool move)
{
    SwarmRun run(width, height, c.format, width * bytes_per_pixel(c.format) + c.row_padding, swarm);
    run.connect();
    run.start(seed);
    Outcome out { {}, 0, false };
    for (int32 f = 0; f < frames; f++) {
        if (move && is_one_of(moves, f))
            move_buffer(run, c.stop_first);
        run.step();
        if (move && is_one_of(moves_mid_frame, f))
            move_buffer(run, c.stop_first);
        run.render();
        out.hashes.push_back(screen_hash(run.screen));
    }
    out.respawns = run.respawns;
    out.drew = !all_zero(run.screen);
    return out;
}

class MovedBuffer : public ::testing::TestWithParam<MoveCase> {};

} // namespace

// Sparks hold addresses into the old memory, which is freed; they must be
// drawn where their coordinates fall in the new one, byte for byte as if
// nothing had moved.
TEST_P(MovedBuffer, DrawsAsIfItHadNeverMoved)
{
    const Outcome still = run_swarm(GetParam(), false);
    const Outcome moved = run_swarm(GetParam(), true);
    ASSERT_TRUE(still.drew);
    EXPECT_GT(still.respawns, 0);
    EXPECT_EQ(moved.respawns, still.respawns);
    // The first frame after which the two screens differ; `frames` if none.
    const auto first_difference = std::mismatch(still.hashes.begin(), still.hashes.end(), moved.hashes.begin()).first
        - still.hashes.begin();
    EXPECT_EQ(first_difference, frames);
}

INSTANTIATE_TEST_SUITE_P(Formats, MovedBuffer,
    ::testing::Values(MoveCase { B_RGB32, 0, true }, MoveCase { B_RGB16, 6, true }, MoveCase { B_RGB24, 3, false }),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        const MoveCase& c = info.param;
        return std::string(format_name(c.format)) + "_padding_" + std::to_string(c.row_padding)
            + (c.stop_first ? "_stop_then_start" : "_moved_in_place");
    });
