#pragma once

#include <string>
#include <string_view>

// Lines on stderr for the person at the terminal, prefixed with the program.
// Control characters in them are shown escaped, but for the line ends.
void warn(const std::string& message);
void note(const std::string& message);
void report_error(const std::string& message);

// `text` with every control character escaped as a TOML string writes it
// (\n, \r, \t, \u001B), so that what a user gave, quoted in a message,
// neither moves the cursor nor starts a line.
std::string shown(std::string_view text);
// As shown(), but line ends are kept: for a message whose lines the program
// made.
std::string shown_lines(std::string_view text);
