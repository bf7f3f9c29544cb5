#include <gtest/gtest.h>

#include <regex>

#include "host_fixture.h"

// The files through which screen-saver daemons find the hack.
namespace {

using ScreenSaverFiles = HostTest;

const std::filesystem::path description = std::filesystem::path(MOTESWARM_BUILT_DATA_DIR) / "moteswarm.xml";
const std::filesystem::path desktop_entry = std::filesystem::path(MOTESWARM_DATA_DIR) / "moteswarm.desktop";

struct Slider {
    std::string option;
    std::string low, high, fallback;
};

std::vector<Slider> sliders(const std::string& xml)
{
    std::vector<Slider> found;
    const std::regex number(R"(<number[^>]*>)");
    const std::regex arg(R"re(arg="(--[a-z-]+) %")re"), low(R"re(low="([^"]+)")re"), high(R"re(high="([^"]+)")re"),
        fallback(R"re(default="([^"]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string tag = it->str();
        std::smatch a, l, h, d;
        EXPECT_TRUE(std::regex_search(tag, a, arg) && std::regex_search(tag, l, low) && std::regex_search(tag, h, high)
            && std::regex_search(tag, d, fallback))
            << tag;
        found.push_back({ a[1], l[1], h[1], d[1] });
    }
    return found;
}

TEST_F(ScreenSaverFiles, InstalledWhereTheDaemonsLook)
{
    const std::filesystem::path prefix = path("prefix");
    const Outcome installed = run({ "--install", MOTESWARM_BUILD_DIR, "--prefix", prefix.string() }, {},
        CMAKE_COMMAND_PATH);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const std::filesystem::path share = prefix / MOTESWARM_INSTALL_DATADIR;
    EXPECT_EQ(read_file(share / "xscreensaver/config/moteswarm.xml"), read_file(description));
    const std::filesystem::path entry = share / "applications/screensavers/moteswarm.desktop";
    EXPECT_EQ(read_file(entry), read_file(desktop_entry));

    const Outcome valid = run({ entry.string() }, {}, DESKTOP_FILE_VALIDATE);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out.find("error:"), std::string::npos) << valid.out;
    const std::string text = read_file(entry);
    for (const char* line : { "Exec=moteswarm --root\n", "Categories=Screensaver;\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The settings dialog leaves out a slider at its default, so the defaults
// must be the module's; and every position of a slider must be one the
// module takes as given.
TEST_F(ScreenSaverFiles, SlidersMatchTheModule)
{
    const std::string xml = read_file(description);
    std::vector<Slider> found = sliders(xml);
    ASSERT_EQ(found.size(), 4u);
    // The stock frame-rate slider, at the saver's tick by default.
    const Slider delay = found.back();
    EXPECT_EQ(delay.option, "--delay");
    EXPECT_EQ(delay.fallback, "25000");
    found.pop_back();
    const std::map<std::string, std::string> keys { { "--num-sparks", "num_sparks" },
        { "--trail-length", "trail_length" }, { "--gravity", "gravity" } };
    const Outcome defaults = run({ "settings", "--settings", "/dev/null" });
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    for (const Slider& s : found) {
        ASSERT_EQ(keys.count(s.option), 1u) << s.option;
        const std::regex line("\n" + keys.at(s.option) + " = " + s.fallback + "(\\.0)?\n");
        EXPECT_TRUE(std::regex_search(defaults.out, line)) << s.option << " " << s.fallback << " in\n" << defaults.out;
        for (const std::string& value : { s.low, s.high }) {
            const Outcome o = run({ "--root", s.option, value }, { { "DISPLAY", "" } });
            EXPECT_EQ(o.err.find("instead"), std::string::npos) << s.option << " " << value << "\n" << o.err;
        }
    }
    EXPECT_NE(xml.find(R"(arg-set="--blending")"), std::string::npos);
    EXPECT_NE(xml.find(R"(arg-set="--fps")"), std::string::npos);
    // The dialog's lines start from the defaults: what it shows is what runs.
    EXPECT_NE(xml.find(R"(<command arg="--root --defaults"/>)"), std::string::npos);
}

// XScreenSaver's `programs:` line is one wherever it is written: the
// settings description's command, which the dialog's preview runs, is what
// the README, the manual page and the daemon's check give the daemon.
TEST_F(ScreenSaverFiles, OneProgramsLineEverywhere)
{
    const std::filesystem::path source = MOTESWARM_SOURCE_DIR;
    std::smatch command;
    const std::string xml = read_file(description);
    ASSERT_TRUE(std::regex_search(xml, command, std::regex(R"re(<command arg="([^"]+)"/>)re"))) << xml;
    const std::string line = "moteswarm " + command[1].str();
    struct Place {
        const char* what;
        std::filesystem::path file;
        std::regex programs; // its first group holds the line
    };
    const Place places[] = {
        { "README", source / "README.md", std::regex(R"re("Moteswarm" +(moteswarm[^\\\n]*?) +\\n\\)re") },
        { "manual page", source / "data/moteswarm.1.in", std::regex(R"re(programs:\n[^\n]*\n\.BR "([^"]+)")re") },
        { "the daemon's check", source / "scripts/xscreensaver-check.sh",
            std::regex(R"re(programs:\t"Moteswarm" \$prefix/bin/(moteswarm[^\t]*)\t)re") },
    };
    for (const Place& p : places) {
        std::string text = read_file(p.file);
        // The manual page's dashes.
        text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, p.programs)) << p.what;
        EXPECT_EQ(found[1].str(), line) << p.what;
    }
}

} // namespace
