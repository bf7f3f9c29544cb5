#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "settings/toml_text.h"

// The parts of reading TOML that look at one token or one character: UTF-8,
// numbers and date-times.

// The offset of the first byte of `text` that is not valid UTF-8, or npos.
size_t toml_invalid_utf8(std::string_view text);
void toml_append_utf8(std::string& out, char32_t c);
bool toml_digit(char c);
// Whether `text` is a local date, YYYY-MM-DD.
bool toml_date(std::string_view text);

// Sets `node` to the integer, float or date-time that `token` (a bare value
// as the text holds it) is, and returns an empty string; otherwise returns
// why it is none.
std::string toml_number_or_datetime(std::string_view token, TomlNode& node);
