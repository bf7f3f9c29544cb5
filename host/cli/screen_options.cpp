/*
 * Turns the text of shared screen options into sizes, pixel formats and a frame buffer access
 * choice. The option builders bind the caller's variables to the parser, which fills them later,
 * so those variables must outlive parsing. The size check runs the same parse_size that yields the
 * numbers, so both accept the same text.
 */
#include "cli/screen_options.h"

#include <CLI/CLI.hpp>

namespace {

struct FormatName {
    const char* name;
    color_space format;
};

constexpr FormatName format_table[] = {
    { "rgb32", B_RGB32 },
    { "rgba32", B_RGBA32 },
    { "rgb24", B_RGB24 },
    { "rgb16", B_RGB16 },
    { "rgb15", B_RGB15 },
    { "rgba15", B_RGBA15 },
};

// A side of a size: digits only, from 1 to max_side.
std::optional<int32> parse_side(const std::string& digits)
{
    // Five digits at most keep std::stoi from overflowing; 99999 converts and then fails the range
    // test. Signs and spaces are refused here, while leading zeros pass, so "0640" is 640.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int32 side = std::stoi(digits);
    if (side < 1 || side > max_side)
        return std::nullopt;
    return side;
}

} // namespace

std::string parse_size(const std::string& text, int32* width, int32* height)
{
    // The first x splits the text, so "640x480x2" leaves "480x2" as the height, which fails for
    // its x. The outputs are written only when both sides are good.
    const size_t x = text.find_first_of("xX");
    const std::optional<int32> w = x == std::string::npos ? std::nullopt : parse_side(text.substr(0, x));
    const std::optional<int32> h = x == std::string::npos ? std::nullopt : parse_side(text.substr(x + 1));
    if (!w || !h)
        return "'" + text + "' is not WIDTHxHEIGHT with each side from 1 to " + std::to_string(max_side);
    *width = *w;
    *height = *h;
    return {};
}

std::vector<std::string> format_names()
{
    std::vector<std::string> names;
    for (const FormatName& f : format_table)
        names.push_back(f.name);
    return names;
}

color_space format_from_name(const std::string& name)
{
    for (const FormatName& f : format_table) {
        if (name == f.name)
            return f.format;
    }
    // Names match exactly, so "RGB32" ends here too.
    return B_NO_COLOR_SPACE;
}

std::array<CLI::Option*, 2> add_way_options(CLI::App& command, bool& direct, bool& no_direct)
{
    CLI::Option* on = command.add_flag("--direct", direct,
        "Let the saver draw straight into the window's pixels, even where its view costs less");
    CLI::Option* off = command.add_flag("--no-direct", no_direct,
        "Give the saver no access to the window's pixels: it draws through its view, even where that costs more");
    // Each flag excludes the other, so chosen_way never has to settle a parsed command line that
    // gives both.
    on->excludes(off);
    off->excludes(on);
    return { on, off };
}

std::optional<FrameBufferAccess> chosen_way(bool direct, bool no_direct)
{
    if (direct)
        return FrameBufferAccess::direct;
    if (no_direct)
        return FrameBufferAccess::view_only;
    return std::nullopt;
}

CLI::Option* add_size_option(CLI::App& command, std::string& size, const std::string& help)
{
    // The default shown in the help is whatever `size` holds now, so the caller sets it before
    // this call.
    return command.add_option("--size", size, help)
        ->type_name("WxH")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& s) {
                // The numbers are dropped: the option keeps the text, and an empty result tells
                // the parser that it is valid.
                int32 w, h;
                return parse_size(s, &w, &h);
            },
            ""));
}
