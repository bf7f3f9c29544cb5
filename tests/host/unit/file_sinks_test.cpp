#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>

#include "cli/stop_signals.h"
#include "emulation/frame_buffer.h"
#include "file_text.h"
#include "outputs/file_sinks.h"

namespace {

// A scratch directory with an earlier PNG in it.
class FileSinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        fDir = std::filesystem::path(MOTESWARM_TEST_SCRATCH)
            / ("file_sinks_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
        write_file(path("old.png"), "old");
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }
    std::string path(const char* name) const { return (fDir / name).string(); }
    size_t entries() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(fDir), std::filesystem::directory_iterator()));
    }

    // A run of two frames into `outputs`, with `before_end` done before the
    // last step.
    void run(const std::vector<Output>& outputs, const std::function<void()>& before_end)
    {
        const emulation::FrameBuffer screen(4, 4, B_RGB32);
        const std::unique_ptr<FrameSink> sinks = file_sinks(outputs);
        sinks->begin(screen, 25000);
        sinks->frame(screen, 0);
        sinks->frame(screen, 1);
        before_end();
        sinks->end(screen);
    }

private:
    std::filesystem::path fDir;
};

// When one output cannot be moved into place, the ones already moved are put
// back: the earlier file as it was, a new one removed.
TEST_F(FileSinksTest, OutputsAreReplacedAllOrNone)
{
    const std::vector<Output> outputs { { OutputKind::png, path("old.png") },
        { OutputKind::animation, path("new.webp") }, { OutputKind::raw, path("late.raw") } };
    // The last target turns into a directory while the run draws.
    EXPECT_THROW(run(outputs, [&] { std::filesystem::create_directory(path("late.raw")); }), std::runtime_error);
    EXPECT_EQ(read_file(path("old.png")), "old");
    EXPECT_FALSE(std::filesystem::exists(path("new.webp")));
    EXPECT_EQ(entries(), 2u) << "only old.png and the directory";
}

// A stop signal that comes while the outputs are encoded ends the run
// before any is moved into place.
TEST_F(FileSinksTest, StopWhileEncodingWritesNothing)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        const StopSignals stop_signals;
        const std::vector<Output> outputs { { OutputKind::png, path("old.png") },
            { OutputKind::animation, path("new.webp") } };
        EXPECT_THROW(run(outputs, [signal] { raise(signal); }), StopRequested);
        EXPECT_EQ(StopSignals::received(), signal);
        EXPECT_EQ(read_file(path("old.png")), "old");
        EXPECT_EQ(entries(), 1u);
    }
}

} // namespace
