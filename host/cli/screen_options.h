#pragma once

#include <optional>
#include <string>
#include <vector>

#include <GraphicsDefs.h>

namespace CLI {
class App;
class Option;
}

// Parsing of the screen options that several commands share.

// The largest side an animated WebP can have.
constexpr int32 max_side = 16383;

// "WxH"; an error message, or an empty string when it is a size.
std::string parse_size(const std::string& text, int32* width, int32* height);
// A "--size WxH" option into `size`, refused by the parser unless parse_size takes it.
CLI::Option* add_size_option(CLI::App& command, std::string& size, const std::string& help);

// The pixel formats by their command-line names, in the order shown to users.
std::vector<std::string> format_names();
color_space format_from_name(const std::string& name); // B_NO_COLOR_SPACE when unknown
