/*
 * Writes messages to stderr under the program's name, each call differing only in the prefix it
 * hands to print().
 */
#include "cli/diagnostics.h"

#include <cstdio>

#include "cli/progress_bar.h"

namespace {

constexpr const char* program_name = "moteswarm";

void print(const char* kind, const std::string& message)
{
    // Must come first, or the message would continue a half-drawn progress line.
    ProgressBar::break_line();
    std::fprintf(stderr, "%s: %s%s\n", program_name, kind, message.c_str());
}

} // namespace

void warn(const std::string& message) { print("warning: ", message); }
void note(const std::string& message) { print("", message); }
void report_error(const std::string& message) { print("error: ", message); }
