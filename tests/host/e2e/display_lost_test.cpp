#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "case_names.h"
#include "display_fixture.h"

// The X server going under a window of the host's ends the program with one
// line that says so and status 1, whichever of its windows was open; the
// settings window first stores what its panel holds.
namespace {

struct LostCase {
    const char* what;
    std::vector<std::string> args;
    bool own_window; // else it draws on the root window
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.what; }

class XDisplayLost : public DisplayTest, public testing::WithParamInterface<LostCase> {
protected:
    // Until the program shows: its window, or its pixels on the root.
    bool wait_until_shown(bool own_window)
    {
        for (int i = 0; i < 250; i++) {
            if (own_window ? x_window({ "top" }).status == 0
                           : capture("root").find_first_not_of('\0') != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_P(XDisplayLost, EndsWithOneLine)
{
    const LostCase& c = GetParam();
    start_server(320, 240);
    const std::string display = display_env().at("DISPLAY");
    std::vector<std::string> args = c.args;
    std::string stored;
    if (args[0] == "configure") {
        args.insert(args.end(), { "--settings", path("settings.toml").string() });
        stored = "moteswarm: stored the settings in " + path("settings.toml").string() + "\n";
    }
    const Started saver = start(args);
    ASSERT_TRUE(wait_until_shown(c.own_window)) << read_file(saver.scratch / "stderr");
    kill(server_pid(), SIGKILL);
    std::optional<int> status;
    if (const std::optional<Outcome> ended = wait_within(saver, std::chrono::seconds(5)))
        status = ended->status;
    if (!status) {
        kill(saver.pid, SIGKILL);
        wait_program(saver);
    }
    ASSERT_TRUE(status) << "the program went on";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(read_file(saver.scratch / "stderr"),
        stored + "moteswarm: error: the X server of the display " + display + " hung up\n");
}

const std::vector<LostCase> lost_cases {
    { "run", { "run", "--settings", "/dev/null" }, true },
    { "run full screen", { "run", "--fullscreen", "--settings", "/dev/null" }, true },
    { "configure", { "configure" }, true },
    { "the hack on the root window", { "--root", "--settings", "/dev/null" }, false },
};

INSTANTIATE_TEST_SUITE_P(Xvfb, XDisplayLost, testing::ValuesIn(lost_cases), NamedByWhat());

} // namespace
