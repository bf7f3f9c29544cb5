/*
 * Builds each stderr message in one place: the public calls choose a kind, and print escapes the
 * text and writes it after the program's name. Both shown functions share one escaper and differ
 * in whether a line end survives. Text that went through shown() passes print unchanged, since
 * backslashes are not escaped again.
 */
#include "cli/diagnostics.h"

#include <cstdio>

#include "cli/progress_bar.h"

namespace {

constexpr const char* program_name = "moteswarm";

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string escaped(std::string_view text, bool keep_line_ends)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes would be negative and count as below 0x20; unsigned,
        // they pass through intact.
        const auto u = static_cast<unsigned char>(c);
        if (!control(u) || (keep_line_ends && c == '\n')) {
            out += c;
            continue;
        }
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

void print(const char* kind, const std::string& message)
{
    ProgressBar::break_line();
    std::fprintf(stderr, "%s: %s%s\n", program_name, kind, shown_lines(message).c_str());
}

} // namespace

void warn(const std::string& message) { print("warning: ", message); }
void note(const std::string& message) { print("", message); }
void report_error(const std::string& message) { print("error: ", message); }

std::string shown(std::string_view text) { return escaped(text, false); }
std::string shown_lines(std::string_view text) { return escaped(text, true); }
