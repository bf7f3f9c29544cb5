#pragma once

#include <optional>
#include <string>
#include <string_view>

// toml++ 3.3, as Debian 12 ships it, reaches undefined behaviour (an
// "unreachable" branch of its whitespace test) when it classifies certain
// non-ASCII characters: U+00A1 to U+0499 among others. It classifies every
// character of a key, of a multi-line string after a line-ending backslash,
// and of anything outside strings. This finds such a character in such a
// place before the text reaches the parser, so that the file can be reported
// instead. Comments, and strings that are the value of a key, may hold any
// character.

struct UnsafeCharacter {
    int line;
    int column;
    std::string what;
};

std::optional<UnsafeCharacter> unsafe_character(std::string_view text);
