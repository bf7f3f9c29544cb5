/*
 * Gives a test its own X server and runs the window tool and the program against it. display_env()
 * puts the server's name into the environment of the processes started here, so start_server() has
 * to come before a window is made or looked for. What other processes do is awaited by polling:
 * the wait functions return false once their polls run out, and leave it to the test to fail.
 */
#include "display_fixture.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto log_poll = std::chrono::milliseconds(20);
// 500 polls with 20 ms after each make 10 seconds of sleep, plus the time the checks take.
constexpr int log_polls = 500;

} // namespace

void DisplayTest::start_server(int width, int height, int depth, const std::vector<std::string>& extra)
{
    fServer = std::make_unique<XvfbServer>(width, height, depth, extra);
    ASSERT_FALSE(fServer->display().empty()) << "Xvfb did not start";
}

std::map<std::string, std::string> DisplayTest::display_env(std::map<std::string, std::string> more) const
{
    // Set after the caller's entries, so these two win over the same names in `more`.
    more["DISPLAY"] = fServer ? fServer->display() : "";
    more["XDG_CONFIG_HOME"] = path("config").string();
    return more;
}

Outcome DisplayTest::x_window(const std::vector<std::string>& args) { return run(args, display_env(), X_WINDOW_TOOL); }

std::string DisplayTest::create_window(int width, int height, const std::string& kind)
{
    std::vector<std::string> args { "create", std::to_string(width) + "x" + std::to_string(height) };
    if (!kind.empty())
        args.push_back(kind);
    const Outcome o = x_window(args);
    EXPECT_EQ(o.status, 0) << o.err;
    return o.out.substr(0, o.out.find('\n'));
}

std::string DisplayTest::capture(const std::string& id)
{
    const std::filesystem::path file = path("capture-" + id);
    const Outcome o = x_window({ "capture", id, file.string() });
    EXPECT_EQ(o.status, 0) << o.err;
    return read_file(file);
}

Started DisplayTest::start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
    const std::string& program)
{
    // Qualified, because this class's own start() hides the one of the base.
    Started started = HostTest::start(args, display_env(env), {}, program);
    EXPECT_GT(started.pid, 0) << "cannot start " << program;
    return started;
}

bool DisplayTest::wait_for_top_window(const std::string& geometry)
{
    for (int i = 0; i < log_polls; i++) {
        if (x_window({ "top" }).out == geometry + "\n")
            return true;
        std::this_thread::sleep_for(log_poll);
    }
    return false;
}

bool DisplayTest::wait_for_log(const std::filesystem::path& log, const std::string& line)
{
    // The line ends on both sides keep "draw 1" from matching inside "draw 10". The line has to be
    // complete and to follow another one.
    return wait_for_log_part(log, "\n" + line + "\n");
}

bool DisplayTest::wait_for_log_part(const std::filesystem::path& log, const std::string& part)
{
    for (int i = 0; i < log_polls; i++) {
        if (read_file(log).find(part) != std::string::npos)
            return true;
        std::this_thread::sleep_for(log_poll);
    }
    return false;
}

std::string without_fourth_bytes(std::string rgb32)
{
    // Clears bytes 3, 7, 11 and so on.
    for (size_t i = 3; i < rgb32.size(); i += 4)
        rgb32[i] = 0;
    return rgb32;
}
