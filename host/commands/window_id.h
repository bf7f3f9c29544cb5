#pragma once

#include <optional>
#include <string>

// An X window id as screen savers hand them over: hex with 0x (either case)
// or decimal, read as C reads a number of base 0. None when `text` is not
// wholly such a number, is zero or does not fit the 29 bits of an X id.
std::optional<unsigned long> parse_window_id(const std::string& text);
