#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "case_names.h"
#include "runner/access_choice.h"

namespace {

struct ChoiceCase {
    const char* what;
    SwarmLoad load;
    int32 width;
    int32 height;
    FrameBufferAccess chosen;
};

constexpr SwarmLoad defaults { 16, 24, false };
constexpr SwarmLoad heavy { 512, 128, false };

const ChoiceCase choice_cases[] = {
    { "defaults on a small screen", defaults, 1024, 768, FrameBufferAccess::view_only },
    { "defaults on a wide screen", defaults, 1920, 1080, FrameBufferAccess::view_only },
    { "defaults on a large screen", defaults, 3840, 2160, FrameBufferAccess::view_only },
    { "many long trails on a small screen", heavy, 1024, 768, FrameBufferAccess::direct },
    { "many long trails on a wide screen", heavy, 1920, 1080, FrameBufferAccess::direct },
    { "many long trails on a 1440p screen", heavy, 2560, 1440, FrameBufferAccess::direct },
    // Whole frames of a screen this large cost more than any view.
    { "many long trails on a large screen", heavy, 3840, 2160, FrameBufferAccess::view_only },
    // Either side of where the two ways cost the same.
    { "128 sparks, trails of 64, small screen", { 128, 64, false }, 1024, 768, FrameBufferAccess::direct },
    { "64 sparks, trails of 64, small screen", { 64, 64, false }, 1024, 768, FrameBufferAccess::view_only },
    { "256 sparks, trails of 64, wide screen", { 256, 64, false }, 1920, 1080, FrameBufferAccess::direct },
    { "128 sparks, trails of 64, wide screen", { 128, 64, false }, 1920, 1080, FrameBufferAccess::view_only },
    { "blending", { 512, 128, true }, 1920, 1080, FrameBufferAccess::view_only },
    // Too small for a direct block: nothing would be drawn directly.
    { "a window too small for a block", heavy, 150, 100, FrameBufferAccess::view_only },
};

class CheaperAccess : public testing::TestWithParam<ChoiceCase> {};

TEST_P(CheaperAccess, DependsOnTheSwarmAndTheScreen)
{
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(cheaper_access(c.load, c.width, c.height), c.chosen);
    EXPECT_EQ(AccessChoice::cheaper(c.load).at(c.width, c.height), c.chosen);
    // A forced way is kept whatever the screen.
    for (const FrameBufferAccess forced : { FrameBufferAccess::direct, FrameBufferAccess::view_only })
        EXPECT_EQ(AccessChoice(forced).at(c.width, c.height), forced);
}

INSTANTIATE_TEST_SUITE_P(Screens, CheaperAccess, testing::ValuesIn(choice_cases), NamedByWhat());

// The cover counts a block a trail point, of the module's size for the
// screen: 5 x 5 at 1024 x 768, 9 x 7 at 1920 x 1080.
TEST(BlockCover, CountsABlockATrailPoint)
{
    EXPECT_DOUBLE_EQ(block_cover(defaults, 1024, 768), 16.0 * 24 * 25 / (1024 * 768));
    EXPECT_DOUBLE_EQ(block_cover(heavy, 1920, 1080), 512.0 * 128 * 63 / (1920 * 1080));
    EXPECT_DOUBLE_EQ(block_cover(heavy, 150, 100), 0);
}

// Through the view, what changed is packed while the blocks cover less than
// a fifth of the screen; forced, the settings still decide, and a saver of
// unknown cost is packed.
TEST(PackedChanges, WhileTheBlocksCoverLittleOfTheScreen)
{
    const struct {
        SwarmLoad load;
        bool packs;
    } cases[] = { { defaults, true }, { { 64, 32, false }, true }, { { 128, 64, false }, false }, { heavy, false } };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.load.num_sparks) + " x " + std::to_string(c.load.trail_length);
        for (const auto& [width, height] : { std::pair { 1024, 768 }, std::pair { 3840, 2160 } }) {
            EXPECT_EQ(packs_changes(c.load, width, height), c.packs) << what << " at " << width;
            EXPECT_EQ(AccessChoice::cheaper(c.load).packs(width, height), c.packs) << what;
            EXPECT_EQ(AccessChoice(FrameBufferAccess::view_only, c.load).packs(width, height), c.packs) << what;
        }
    }
    EXPECT_TRUE(AccessChoice(FrameBufferAccess::view_only).packs(3840, 2160));
}

} // namespace
