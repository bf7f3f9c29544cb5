/*
 * Installs the build into a scratch prefix and renders the same picture three ways: with the
 * installed program, the built one, and the installed one through its link. Equal bytes show that
 * each found what it needs and draws alike.
 */
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using Install = HostTest;

// Installed anywhere, the program finds the kits and its add-on beside it.
TEST_F(Install, InstalledProgramRunsWithItsAddOn)
{
    const std::filesystem::path prefix = path("prefix");
    // CMake itself is run through the fixture, so its output is captured for the failure message.
    const Outcome installed = run({ "--install", MOTESWARM_BUILD_DIR, "--prefix", prefix.string() }, {},
        CMAKE_COMMAND_PATH);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_TRUE(std::filesystem::exists(prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm/add-ons/Moteswarm"));

    const std::string program = (prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm").string();
    // Ends with the option that takes a file, so each run appends its own path. The fixed seed is
    // what makes the pictures comparable.
    const std::vector<std::string> args { "render", "--size", "32x24", "--frames", "80", "--seed", "2", "--no-direct",
        "--png" };
    const Outcome ran = run(args + std::vector<std::string> { path("installed.png").string() }, {}, program);
    EXPECT_EQ(ran.status, 0) << ran.err;
    const Outcome built = run(args + std::vector<std::string> { path("built.png").string() });
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(read_file(path("installed.png")), read_file(path("built.png")));

    // Through the link where screen-saver daemons look, the same program
    // with the same add-on.
    const std::filesystem::path link = prefix / MOTESWARM_INSTALL_LIBEXECDIR / "xscreensaver/moteswarm";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    // A relative link still points at the program when the whole prefix is moved or staged
    // elsewhere.
    EXPECT_TRUE(std::filesystem::read_symlink(link).is_relative());
    const Outcome linked = run(args + std::vector<std::string> { path("linked.png").string() }, {}, link.string());
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(read_file(path("linked.png")), read_file(path("built.png")));
}

} // namespace
