/*
 * Checks the version line and the help text of the program and its commands. The command names are
 * read out of the top-level help, and each command's own help is then run and checked line by
 * line, so a newly listed command is covered without a change here.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "host_fixture.h"

namespace {

using Help = HostTest;

// The commands that `moteswarm --help` lists.
std::vector<std::string> commands(const std::string& help)
{
    std::vector<std::string> names;
    // Adding 1 steps over the newline before the heading, so the first getline drops "Commands:"
    // itself. If the heading is missing, npos + 1 wraps to 0 and reading starts at the top of the
    // text.
    std::istringstream lines(help.substr(help.find("\nCommands:\n") + 1));
    std::string line;
    std::getline(lines, line);
    // The list ends at the first line not indented by two spaces. For "  render  Draw" the next
    // space is at 8, so 8 - 2 = 6 characters from position 2 give "render".
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0)
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

TEST_F(Help, VersionIsTheProjectVersion)
{
    const Outcome o = run({ "--version" });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, std::string("moteswarm ") + MOTESWARM_EXPECTED_VERSION + "\n");
}

// Every option of every command reads as written by a person: its names, the
// name of its value, a sentence; no type or check of the parser's own.
TEST_F(Help, EveryOptionReadsAsWritten)
{
    const Outcome top = run({ "--help" });
    ASSERT_EQ(top.status, 0);
    const std::vector<std::string> names = commands(top.out);
    // Guards the loop below: with an empty list it would check the top-level help alone and still
    // pass.
    ASSERT_GE(names.size(), 2u) << top.out;

    // Matches, for example, "  -o, --output FILE   ": an optional short name, a long name, an
    // optional value name that starts with a capital, then padding.
    const std::regex option_column(R"(  (-[a-z], )?--[a-z][a-z-]*( [A-Z][A-Za-z=]*)? *)");
    std::vector<std::vector<std::string>> helps { { "--help" } };
    for (const std::string& name : names)
        helps.push_back({ name, "--help" });
    for (const std::vector<std::string>& args : helps) {
        const std::string command = args.size() > 1 ? args.front() : "moteswarm";
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << command;
        std::istringstream lines(o.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 79u) << command << ": a line too wide for a terminal: '" << line << "'";
            // Only lines that start an option go on to the column checks; headings and wrapped
            // descriptions stop here.
            if (line.rfind("  -", 0) != 0)
                continue;
            // The first 28 characters hold the names and their padding, and the description starts
            // after them. The min only makes plain that a line may be shorter.
            const std::string names_column = line.substr(0, std::min<size_t>(line.size(), 28));
            EXPECT_TRUE(std::regex_match(names_column, option_column)) << command << ": '" << line << "'";
            EXPECT_GT(line.size(), 28u) << command << ": no description: '" << line << "'";
        }
        for (const char* leftover : { "TEXT", "INT", "UINT", "FLOAT", "Excludes", "Needs", "REQUIRED", ":{", " in [",
                 "SUBCOMMAND", "Print this help message" })
            EXPECT_EQ(o.out.find(leftover), std::string::npos) << command << ": '" << leftover << "' in\n" << o.out;
        // Three newlines in a row are two blank lines.
        EXPECT_EQ(o.out.find("\n\n\n"), std::string::npos) << command << ": two blank lines in\n" << o.out;
    }
}

TEST_F(Help, DefaultsAreShown)
{
    const Outcome o = run({ "render", "--help" });
    for (const char* text : { "(default: 1024x768)", "(default: rgb32)", "(default: 400)" })
        EXPECT_NE(o.out.find(text), std::string::npos) << "no '" << text << "' in\n" << o.out;
}

} // namespace
