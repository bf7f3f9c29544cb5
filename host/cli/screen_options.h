#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <GraphicsDefs.h>

#include "runner/saver_runner.h"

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

// A live run's --direct and --no-direct, each refusing the other; and the
// way they ask for, none when neither is given: the cheaper.
std::array<CLI::Option*, 2> add_way_options(CLI::App& command, bool& direct, bool& no_direct);
std::optional<FrameBufferAccess> chosen_way(bool direct, bool no_direct);

// The pixel formats by their command-line names, in the order shown to users.
std::vector<std::string> format_names();
color_space format_from_name(const std::string& name); // B_NO_COLOR_SPACE when unknown
