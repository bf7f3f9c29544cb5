#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/changed_tiles.h"
#include "display/written_pages.h"
#include "emulation/painter.h"

#include "rect_text.h"

namespace {

constexpr int32 tw = ChangedTiles::tile_width;
constexpr int32 th = ChangedTiles::tile_height;
// Three columns of tiles and a cut one; two rows and a cut one.
constexpr int32 width = 3 * tw + 8;
constexpr int32 height = 2 * th + 8;

std::string rect(int32 left, int32 top, int32 right, int32 bottom)
{
    return text({ clipping_rect { left, top, right, bottom } });
}

void dot(emulation::FrameBuffer& frame, int32 x, int32 y, uint8 level = 200)
{
    const rgb_color c { level, level, level, 255 };
    emulation::Painter(frame).FillRect(clipping_rect { x, y, x, y }, B_SOLID_HIGH, c, c, B_OP_COPY);
}

// Every test runs both ways: told the written pages by the kernel, and
// hashing every row. The first is skipped where the kernel cannot tell.
class ChangedTilesTest : public testing::TestWithParam<ChangedTiles::Finding> {
protected:
    // The first collect of `frame`, which says whether pages are watched.
    std::string first_collect(ChangedTiles& tiles, const emulation::FrameBuffer& frame)
    {
        std::string all = text(tiles.collect(frame));
        fSkip = GetParam() == ChangedTiles::Finding::written_pages && !tiles.watches_pages();
        EXPECT_TRUE(GetParam() == ChangedTiles::Finding::written_pages || !tiles.watches_pages());
        return all;
    }
    bool skip() const { return fSkip; }

private:
    bool fSkip = false;
};

#define SKIP_WITHOUT_PAGES()                                                                                           \
    if (skip())                                                                                                        \
    GTEST_SKIP() << "this kernel does not tell written pages"

} // namespace

TEST_P(ChangedTilesTest, ReportsWholeTilesOfWhatChangedSinceTheLastCollect)
{
    emulation::FrameBuffer frame(width, height, B_RGB16, width * 2 + 6);
    ChangedTiles tiles(GetParam());
    EXPECT_EQ(first_collect(tiles, frame), rect(0, 0, width - 1, height - 1)) << "the first frame is all new";
    SKIP_WITHOUT_PAGES();
    EXPECT_EQ(text(tiles.collect(frame)), "");

    dot(frame, tw + 3, th + 2);
    EXPECT_EQ(text(tiles.collect(frame)), rect(tw, th, 2 * tw - 1, 2 * th - 1));
    EXPECT_EQ(text(tiles.collect(frame)), "") << "the copy was not brought up to date";

    // Neighbours in a row of tiles merge; rows of tiles stay apart; the
    // last tiles are cut to the frame.
    dot(frame, 0, 0);
    dot(frame, 2 * tw - 1, th - 1);
    dot(frame, width - 1, height - 1);
    dot(frame, 2 * tw, 0, 0); // the same black it was: no change
    EXPECT_EQ(text(tiles.collect(frame)), rect(0, 0, 2 * tw - 1, th - 1) + rect(3 * tw, 2 * th, width - 1, height - 1));
}

TEST_P(ChangedTilesTest, StartsAfreshWhenForgottenOrReshaped)
{
    emulation::FrameBuffer frame(width, height, B_RGB32);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    tiles.forget();
    EXPECT_EQ(text(tiles.collect(frame)), rect(0, 0, width - 1, height - 1));

    emulation::FrameBuffer smaller(width - 1, height, B_RGB32);
    EXPECT_EQ(text(tiles.collect(smaller)), rect(0, 0, width - 2, height - 1));
    emulation::FrameBuffer other_format(width - 1, height, B_RGB16);
    EXPECT_EQ(text(tiles.collect(other_format)), rect(0, 0, width - 2, height - 1));
}

// Each case starts from a presented frame with a few dots, changes it, and
// names the tiles that must come back.
TEST_P(ChangedTilesTest, FindsEveryChangeOfAPresentedFrame)
{
    struct Case {
        const char* what;
        void (*change)(emulation::FrameBuffer&);
        std::string expected;
    };
    const Case cases[] = {
        { "unchanged", [](emulation::FrameBuffer&) {}, "" },
        { "one pixel in the top left corner", [](emulation::FrameBuffer& f) { dot(f, 0, 0, 1); },
            rect(0, 0, tw - 1, th - 1) },
        { "one pixel in the bottom right corner of the last, cut tile",
            [](emulation::FrameBuffer& f) { dot(f, width - 1, height - 1, 1); },
            rect(3 * tw, 2 * th, width - 1, height - 1) },
        { "a dot moved within its row of one tile, the same pixels in another order",
            [](emulation::FrameBuffer& f) {
                dot(f, tw + 5, th + 1, 0);
                dot(f, tw + 6, th + 1);
            },
            rect(tw, th, 2 * tw - 1, 2 * th - 1) },
        { "a dot put back as it was presented", [](emulation::FrameBuffer& f) { dot(f, 2 * tw + 1, 3, 200); }, "" },
    };
    for (const Case& c : cases) {
        emulation::FrameBuffer frame(width, height, B_RGB32, width * 4 + 12);
        dot(frame, tw + 5, th + 1);
        dot(frame, 2 * tw + 1, 3);
        ChangedTiles tiles(GetParam());
        first_collect(tiles, frame);
        SKIP_WITHOUT_PAGES();
        c.change(frame);
        EXPECT_EQ(text(tiles.collect(frame)), c.expected) << c.what;
        EXPECT_TRUE(tiles.compared()) << c.what;
    }
}

TEST_P(ChangedTilesTest, IgnoresTheBytesPastTheRowsPixels)
{
    emulation::FrameBuffer frame(width, height, B_RGB16, width * 2 + 6);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    frame.RowAt(th)[width * 2 + 1] = 0x5a;
    EXPECT_EQ(text(tiles.collect(frame)), "");
}

TEST_P(ChangedTilesTest, AChangeOfLayoutStartsAfreshAndThenCompares)
{
    emulation::FrameBuffer frame(width, height, B_RGB32);
    emulation::FrameBuffer wider_rows(width, height, B_RGB32, width * 4 + 64);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    EXPECT_EQ(text(tiles.collect(wider_rows)), rect(0, 0, width - 1, height - 1)) << "bytes per row changed";
    EXPECT_FALSE(tiles.compared());
    dot(wider_rows, 3 * tw, 0);
    EXPECT_EQ(text(tiles.collect(wider_rows)), rect(3 * tw, 0, width - 1, th - 1));
    EXPECT_TRUE(tiles.compared());
}

// The window's new pixels after a resize back to the same size: the same
// layout in other memory, which is watched afresh.
TEST_P(ChangedTilesTest, OtherMemoryOfTheSameLayoutStartsAfresh)
{
    emulation::FrameBuffer frame(width, height, B_RGB32);
    emulation::FrameBuffer same_layout(width, height, B_RGB32);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    EXPECT_EQ(text(tiles.collect(same_layout)), rect(0, 0, width - 1, height - 1));
    dot(same_layout, tw + 1, th + 1);
    EXPECT_EQ(text(tiles.collect(same_layout)), rect(tw, th, 2 * tw - 1, 2 * th - 1));
}

constexpr int32 wide = 2000; // 8000 bytes a row
constexpr int32 tall = 3 * th;

// Rows of several pages each, as at 1920 x 1080: a change anywhere in a row
// is found, in its own tile only, wherever the row's pages begin; and after
// a fresh start (as after busy frames) the spans written since are compared
// again, not the rows' hashes of before.
TEST_P(ChangedTilesTest, FindsChangesOnEveryPageOfLongRows)
{
    emulation::FrameBuffer frame(wide, tall, B_RGB32);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    const auto tile_at = [](int32 x, int32 y) {
        const int32 left = x / tw * tw, top = y / th * th;
        return rect(left, top, std::min(left + tw, wide) - 1, std::min(top + th, tall) - 1);
    };
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 700, 1 }, std::pair { 1023, th },
             std::pair { 1024, th }, std::pair { 1500, 2 * th + 3 }, std::pair { wide - 1, tall - 1 } }) {
        dot(frame, x, y);
        EXPECT_EQ(text(tiles.collect(frame)), tile_at(x, y)) << x << "," << y;
    }
    // A row changed and compared, then put back as it was when its whole
    // hash was last taken, unseen until a fresh start; then changed again.
    constexpr int32 y = 2 * th - 1;
    dot(frame, 5, y, 90);
    tiles.collect(frame);
    dot(frame, 5, y, 0);
    tiles.forget();
    tiles.collect(frame);
    dot(frame, 5, y, 90);
    EXPECT_EQ(text(tiles.collect(frame)), tile_at(5, y)) << "after a fresh start";
}

// Frame after frame, across the times the written pages are protected
// again and the frames they are left open: each frame's one change is found
// and nothing else, pages written before or not.
TEST_P(ChangedTilesTest, FindsEachFramesChangeFrameAfterFrame)
{
    emulation::FrameBuffer frame(wide, tall, B_RGB32);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    for (int32 f = 0; f < 100; f++) {
        const int32 x = f * 397 % wide, y = f * 7 % tall;
        if (f % 9 == 8) {
            EXPECT_EQ(text(tiles.collect(frame)), "") << "frame " << f << " changed nothing";
            continue;
        }
        dot(frame, x, y, uint8(f + 1));
        const int32 left = x / tw * tw, top = y / th * th;
        EXPECT_EQ(text(tiles.collect(frame)),
            rect(left, top, std::min(left + tw, wide) - 1, std::min(top + th, tall) - 1))
            << "frame " << f;
    }
}

// After a frame that changed all over, whole frames are presented for a
// while, unread; whatever changes meanwhile is in them, and once the frame
// is quiet again only its changed tiles come back.
TEST_P(ChangedTilesTest, PresentsWholeFramesAfterOneThatChangedAllOver)
{
    emulation::FrameBuffer frame(wide, tall, B_RGB32);
    ChangedTiles tiles(GetParam());
    first_collect(tiles, frame);
    SKIP_WITHOUT_PAGES();
    const std::string whole = rect(0, 0, wide - 1, tall - 1);
    const rgb_color grey { 90, 90, 90, 255 };
    emulation::Painter(frame).FillRect(clipping_rect { 0, 0, wide - 1, tall - 1 }, B_SOLID_HIGH, grey, grey, B_OP_COPY);
    ASSERT_EQ(text(tiles.collect(frame)), whole);
    int32 f = 0;
    std::string got;
    for (; f < 2 * ChangedTiles::whole_frames; f++) {
        const int32 x = f * 397 % wide, y = f * 7 % tall;
        dot(frame, x, y, uint8(f + 1));
        got = text(tiles.collect(frame));
        const int32 left = x / tw * tw, top = y / th * th;
        const std::string tile = rect(left, top, std::min(left + tw, wide) - 1, std::min(top + th, tall) - 1);
        if (got == tile)
            break;
        ASSERT_EQ(got, whole) << "frame " << f << " lost its change";
    }
    EXPECT_LE(f, ChangedTiles::whole_frames + 1) << "never compared again: " << got;
    EXPECT_TRUE(tiles.compared());
    dot(frame, 3, 3, 7);
    EXPECT_EQ(text(tiles.collect(frame)), rect(0, 0, tw - 1, th - 1));
}

std::string finding_name(const testing::TestParamInfo<ChangedTiles::Finding>& info)
{
    return info.param == ChangedTiles::Finding::written_pages ? "written_pages" : "every_row";
}

INSTANTIATE_TEST_SUITE_P(Finding, ChangedTilesTest,
    testing::Values(ChangedTiles::Finding::written_pages, ChangedTiles::Finding::every_row), finding_name);

// The kernel's account of written pages, where it gives one.
TEST(WrittenPages, TellsThePagesWrittenSinceTheLastLookCutToTheBlock)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const std::unique_ptr<uint8, decltype(&std::free)> memory(static_cast<uint8*>(std::aligned_alloc(page, 8 * page)),
        &std::free);
    // A block that starts and ends within pages.
    uint8* block = memory.get() + page + 100;
    const size_t bytes = 5 * page;
    const std::unique_ptr<WrittenPages> pages = WrittenPages::watch(block, bytes);
    if (pages == nullptr)
        GTEST_SKIP() << "this kernel does not tell written pages";
    std::vector<WrittenPages::Run> runs;
    ASSERT_TRUE(pages->take(runs));
    EXPECT_TRUE(runs.empty());

    block[0] = 1;            // on the block's first, partial page
    block[2 * page] = 1;     // on a page of its own
    block[2 * page + 1] = 1; // the same page again
    block[bytes - 1] = 1;    // on the last, partial page
    ASSERT_TRUE(pages->take(runs));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].begin, 0u);
    EXPECT_EQ(runs[0].end, page - 100);
    EXPECT_EQ(runs[1].begin, 2 * page - 100);
    EXPECT_EQ(runs[1].end, 3 * page - 100);
    EXPECT_EQ(runs[2].begin, 5 * page - 100);
    EXPECT_EQ(runs[2].end, bytes);

    ASSERT_TRUE(pages->take(runs));
    EXPECT_TRUE(runs.empty()) << "the pages were protected again";

    // Left open, a page is told until it is protected again, written or not.
    block[3 * page] = 1;
    ASSERT_TRUE(pages->take(runs, WrittenPages::Then::leave_open));
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(pages->take(runs, WrittenPages::Then::protect_again));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].begin, 3 * page - 100);
    ASSERT_TRUE(pages->take(runs));
    EXPECT_TRUE(runs.empty());
}
