#pragma once

#include <sys/types.h>

#include <memory>

#include "host_fixture.h"
#include "xvfb_server.h"

// End-to-end runs on an X server of the test's own, with windows made,
// resized, read back and destroyed by the x_window tool, as a screen-saver
// daemon would.
class DisplayTest : public HostTest {
protected:
    // Starts the test's Xvfb; a test that needs a display calls it first.
    void start_server(int width, int height, int depth = 24, const std::vector<std::string>& extra = {});
    // The server's pid, -1 before start_server().
    pid_t server_pid() const { return fServer ? fServer->pid() : -1; }

    std::map<std::string, std::string> display_env(std::map<std::string, std::string> more = {}) const;
    Outcome x_window(const std::vector<std::string>& args);
    // Its id, "0x..."; `kind` "bare" has no background, "input-only" shows
    // nothing.
    std::string create_window(int width, int height, const std::string& kind = "");
    std::string capture(const std::string& id);

    // moteswarm started on the display without waiting for it;
    // wait_program() gives the outcome.
    Started start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
        const std::string& program = MOTESWARM_PROGRAM);
    // Waits until `x_window top` says `geometry`, a few seconds at most.
    bool wait_for_top_window(const std::string& geometry);
    // Waits until the probe add-on's log holds `line`, a few seconds at most.
    bool wait_for_log(const std::filesystem::path& log, const std::string& line);
    // The same for a part of a line.
    bool wait_for_log_part(const std::filesystem::path& log, const std::string& part);

private:
    std::unique_ptr<XvfbServer> fServer;
};

// The bytes of a render in B_RGB32, with the unused fourth byte of each
// pixel cleared, as a window capture of depth 24 holds them.
std::string without_fourth_bytes(std::string rgb32);
