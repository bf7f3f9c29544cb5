/*
 * Checks the progress display at two levels. The tests of clock_time, progress_line and
 * progress_summary compare text made from a fixed state, so neither a clock nor a terminal takes
 * part. The tests of ProgressBar hand it one end of a pseudo-terminal or a pipe and read what it
 * wrote from the other end. There drain() takes out the output so far, so a check sees just what
 * came after the previous drain, and drawn_lines() splits that into separate redraws.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "cli/progress_bar.h"
#include "cli/progress_line.h"

namespace {

TEST(ClockTime, MinutesAndHours)
{
    // Seconds are cut, not rounded, so 59.9 stays 0:59. Below an hour the hours are left out; 3723
    // is 1 * 3600 + 2 * 60 + 3. A negative time counts as zero.
    EXPECT_EQ(clock_time(0), "0:00");
    EXPECT_EQ(clock_time(59.9), "0:59");
    EXPECT_EQ(clock_time(61), "1:01");
    EXPECT_EQ(clock_time(3723), "1:02:03");
    EXPECT_EQ(clock_time(-1), "0:00");
}

// Halfway through 400 frames after 2 s: 100 fps, 2 s left.
const ProgressState halfway { 200, 400, 2.0 };

TEST(ProgressLine, SaysEverythingOnAWideTerminal)
{
    const std::string line = progress_line("rendering", halfway, 120);
    for (const char* part : { "rendering [", "###", "...", " 50%", "200/400", "100 fps", "0:02 elapsed", "0:02 left" })
        EXPECT_NE(line.find(part), std::string::npos) << "no '" << part << "' in " << line;
}

TEST(ProgressLine, FitsEveryWidth)
{
    for (int columns = 1; columns <= 200; columns++) {
        const std::string line = progress_line("rendering", halfway, columns);
        // Strictly less, so the last column stays free, and at a width of 1 the line has to be
        // empty.
        ASSERT_LT(static_cast<int>(line.size()), columns) << "at " << columns << " columns: " << line;
        // In fewer than 20 columns the percentage may go too: fitting comes first.
        if (columns >= 20) {
            EXPECT_NE(line.find("50%"), std::string::npos) << "at " << columns << " columns: " << line;
        }
    }
}

// As the terminal narrows the bar goes before the figures, and the figures
// go from the least telling.
TEST(ProgressLine, NarrowsInOrder)
{
    // The widths lie on either side of two cuts: from 100 to 60 columns the bar goes, from 60 to
    // 40 the elapsed time goes while the time left stays.
    const std::string roomy = progress_line("rendering", halfway, 100);
    const std::string no_bar = progress_line("rendering", halfway, 60);
    const std::string few = progress_line("rendering", halfway, 40);
    EXPECT_NE(roomy.find('['), std::string::npos) << roomy;
    EXPECT_EQ(no_bar.find('['), std::string::npos) << no_bar;
    EXPECT_NE(no_bar.find("elapsed"), std::string::npos) << no_bar;
    EXPECT_EQ(few.find("elapsed"), std::string::npos) << few;
    EXPECT_NE(few.find("left"), std::string::npos) << few;
}

TEST(ProgressLine, StartAndEnd)
{
    // With no frame done there is no rate to reckon from, so the time left shows as dashes.
    const std::string start = progress_line("rendering", ProgressState { 0, 400, 0.0 }, 120);
    EXPECT_NE(start.find("  0%"), std::string::npos) << start;
    EXPECT_NE(start.find("--:-- left"), std::string::npos) << start;
    const std::string end = progress_line("rendering", ProgressState { 400, 400, 4.0 }, 120);
    EXPECT_NE(end.find("100%"), std::string::npos) << end;
    EXPECT_NE(end.find("0:00 left"), std::string::npos) << end;
}

// A long run moves in tenths of a per cent, rounded down.
TEST(ProgressLine, TenthsOnALongRun)
{
    // 665 of 100000 is 0.665 per cent, which rounding to the nearest would show as 0.7. Below,
    // 99.999 per cent has to stay 99.9, so that 100 does not show before the last frame.
    const std::string line = progress_line("rendering", ProgressState { 665, 100000, 1.5 }, 120);
    EXPECT_NE(line.find("  0.6%"), std::string::npos) << line;
    const std::string almost = progress_line("rendering", ProgressState { 99999, 100000, 100 }, 120);
    EXPECT_NE(almost.find(" 99.9%"), std::string::npos) << almost;
}

TEST(ProgressSummary, OneLineForLogs)
{
    EXPECT_EQ(progress_summary("rendering", halfway), "rendering: 200 of 400 frames in 2.00 s, 100 frames a second");
}

// Redrawn only when made, finished or broken off, so that each test sees
// exactly what those calls write.
constexpr std::chrono::hours no_ticks { 1 };

// A pseudo-terminal in raw mode: what the display writes arrives unchanged.
class Terminal : public testing::Test {
protected:
    void SetUp() override
    {
        winsize size {};
        size.ws_col = 100;
        size.ws_row = 24;
        ASSERT_EQ(openpty(&master_fd, &terminal_fd, nullptr, nullptr, &size), 0);
        // Without raw mode the terminal would turn each newline into a carriage return and a
        // newline, and drawn_lines() would take that return for another redraw.
        termios raw {};
        tcgetattr(terminal_fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(terminal_fd, TCSANOW, &raw);
        // Non-blocking, so that drain() stops when nothing is left to read instead of waiting for
        // more.
        fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override
    {
        close(terminal_fd);
        close(master_fd);
    }

    // Sets the size through the master end; both ends share it, so the bar finds the new width
    // when it next asks its own end.
    void resize(int columns)
    {
        winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ioctl(master_fd, TIOCSWINSZ, &size);
    }

    // Reads until read() gives no more bytes, which on the non-blocking master means that the
    // output so far is used up. An empty result therefore shows that nothing was written.
    std::string drain()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(master_fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    int master_fd = -1;
    int terminal_fd = -1;
};

// The lines drawn, each from its carriage return to its clear-to-end.
std::vector<std::string> drawn_lines(const std::string& text)
{
    std::vector<std::string> lines;
    // For "\r50%\033[K" the return is at 0 and the clear at 4, so the line is the 3 characters
    // from 1: "50%".
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        const size_t end = text.find("\033[K", at);
        lines.push_back(text.substr(at + 1, end - at - 1));
    }
    return lines;
}

TEST_F(Terminal, DrawsAtOnceAndEndsTheLineWhenFinished)
{
    ProgressBar bar("rendering", 400, ProgressMode::normal, terminal_fd, "xterm", no_ticks);
    // Drained before any update, so this line comes from the constructor alone.
    const std::string first = drain();
    ASSERT_FALSE(drawn_lines(first).empty()) << first;
    EXPECT_NE(drawn_lines(first).front().find("  0%"), std::string::npos) << first;

    bar.update(400);
    bar.finish();
    const std::string last = drain();
    ASSERT_FALSE(drawn_lines(last).empty()) << last;
    EXPECT_NE(drawn_lines(last).back().find("100%"), std::string::npos) << last;
    EXPECT_EQ(last.back(), '\n') << last;

    // Finishing has to be repeatable, or a second call would leave a stray line.
    bar.finish();
    EXPECT_EQ(drain(), "") << "a second finish wrote again";
}

TEST_F(Terminal, FollowsAResize)
{
    ProgressBar bar("rendering", 400, ProgressMode::normal, terminal_fd, "xterm", no_ticks);
    const std::vector<std::string> wide = drawn_lines(drain());
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_GT(wide.front().size(), 60u) << wide.front();
    resize(30);
    bar.update(100);
    bar.finish();
    const std::vector<std::string> narrow = drawn_lines(drain());
    // The update and the finish together draw one line, and it has to be measured against the new
    // width, not the 100 columns the bar started with.
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_LT(narrow.front().size(), 30u) << narrow.front();
    EXPECT_NE(narrow.front().find("25%"), std::string::npos) << narrow.front();
}

TEST_F(Terminal, AnotherMessageStartsOnALineOfItsOwn)
{
    ProgressBar bar("rendering", 400, ProgressMode::normal, terminal_fd, "xterm", no_ticks);
    drain();
    // Static, so code that prints a message can end the bar's line without having the bar at hand.
    ProgressBar::break_line();
    EXPECT_EQ(drain(), "\n");
    ProgressBar::break_line();
    EXPECT_EQ(drain(), "") << "an empty line for a line already ended";
    // The finish draws on a fresh line and ends it itself, so the break after it has nothing to
    // add: the one newline is the last character.
    bar.finish();
    ProgressBar::break_line();
    const std::string after = drain();
    EXPECT_EQ(after.back(), '\n');
    EXPECT_EQ(after.find('\n'), after.size() - 1) << "the line ended twice: " << after;
}

TEST_F(Terminal, QuietOrDumbDrawsNothing)
{
    // Quiet mode and a dumb terminal are each enough to silence the bar, also when both apply.
    for (const auto& [mode, term] :
        { std::pair { ProgressMode::quiet, "xterm" }, std::pair { ProgressMode::normal, "dumb" },
            std::pair { ProgressMode::normal, "" }, std::pair { ProgressMode::quiet, "dumb" } }) {
        ProgressBar bar("rendering", 400, mode, terminal_fd, term, no_ticks);
        bar.update(200);
        bar.finish();
        EXPECT_EQ(drain(), "") << "TERM=" << term;
    }
}

// Not a terminal: nothing, or with verbose one summary line at the end.
TEST(NoTerminal, NothingOrOneLine)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // The write end stays open during the test, so a blocking read of the empty pipe would never
    // return.
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    };
    {
        // No finish() here: the block ends the bar's life before the drain, so its destructor has
        // to do the finishing.
        ProgressBar bar("rendering", 400, ProgressMode::normal, pipe_ends[1], "xterm", no_ticks);
        bar.update(400);
    }
    EXPECT_EQ(drain(), "");
    {
        ProgressBar bar("rendering", 400, ProgressMode::verbose, pipe_ends[1], "xterm", no_ticks);
        bar.update(250);
    }
    const std::string summary = drain();
    // The time taken varies, so only the start is compared; rfind() from position 0 matches there
    // or nowhere. The count is the 250 frames reached, not the 400 planned.
    EXPECT_EQ(summary.rfind("rendering: 250 of 400 frames in ", 0), 0u) << summary;
    EXPECT_EQ(summary.find('\n'), summary.size() - 1) << summary;
    EXPECT_EQ(summary.find('\r'), std::string::npos) << summary;
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

} // namespace
