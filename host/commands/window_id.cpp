/*
 * Parses a window id strictly, rejecting what strtoul would let through.
 */
#include "commands/window_id.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// X resource ids leave the top three bits clear.
constexpr unsigned long max_window_id = 0x1fffffff;

} // namespace

std::optional<unsigned long> parse_window_id(const std::string& text)
{
    // strtoul skips leading blanks and accepts a sign, even negating "-1" into a huge value;
    // requiring a digit first rules out both.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    // Trailing text such as "12x" leaves end short of the terminator.
    if (errno != 0 || *end != '\0' || id == 0 || id > max_window_id)
        return std::nullopt;
    return id;
}
