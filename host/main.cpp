// moteswarm: runs the Moteswarm screen-saver add-on on Linux. This file parses
// the command line and hands over to a command.
#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "cli/diagnostics.h"
#include "emulation/soft_screen.h"
#include "cli/input_error.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_bad_input = 2;

constexpr int32 default_width = 1024;
constexpr int32 default_height = 768;
// Ten seconds at the module's tick of 25 ms.
constexpr int32 default_frames = 400;
// The largest side an animated WebP can have.
constexpr int32 max_side = 16383;

struct FormatName {
    const char* name;
    color_space format;
};

constexpr FormatName format_names[] = {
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
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int32 side = std::stoi(digits);
    if (side < 1 || side > max_side)
        return std::nullopt;
    return side;
}

// "WxH"; an error message, or an empty string when it is a size.
std::string parse_size(const std::string& text, int32* width, int32* height)
{
    const size_t x = text.find_first_of("xX");
    const std::optional<int32> w = x == std::string::npos ? std::nullopt : parse_side(text.substr(0, x));
    const std::optional<int32> h = x == std::string::npos ? std::nullopt : parse_side(text.substr(x + 1));
    if (!w || !h)
        return "'" + text + "' is not WIDTHxHEIGHT with each side from 1 to " + std::to_string(max_side);
    *width = *w;
    *height = *h;
    return {};
}

color_space format_from_name(const std::string& name)
{
    for (const FormatName& f : format_names) {
        if (name == f.name)
            return f.format;
    }
    return B_NO_COLOR_SPACE;
}

void check_stride(const RenderRequest& r, const std::string& format_name)
{
    const int64 row = int64(r.screen.width) * emulation::SoftScreen::PixelSize(r.screen.format);
    if (r.screen.bytes_per_row != 0 && r.screen.bytes_per_row < row)
        throw InputError("--stride: " + std::to_string(r.screen.bytes_per_row) + " is less than a row of "
            + std::to_string(r.screen.width) + " " + format_name + " pixels (" + std::to_string(row) + " bytes)");
}

struct RenderOptions {
    RenderRequest request {};
    std::string size = std::to_string(default_width) + "x" + std::to_string(default_height);
    std::string format = "rgb32";
    unsigned seed = 0;
    bool no_direct = false;
    CLI::Option* seed_option = nullptr;
};

CLI::App* add_render(CLI::App& app, RenderOptions& o)
{
    RenderRequest& r = o.request;
    r.frames = default_frames;
    CLI::App* render = app.add_subcommand("render", "Run the saver with no display and write its frames to files");
    std::vector<std::string> names;
    for (const FormatName& f : format_names)
        names.push_back(f.name);

    render->add_option("--size", o.size, "Screen size in pixels")->type_name("WxH")->capture_default_str()
        ->check(CLI::Validator([](std::string& s) { int32 w, h; return parse_size(s, &w, &h); }, ""));
    render->add_option("--format", o.format, "Pixel format of the screen")->capture_default_str()
        ->check(CLI::IsMember(names));
    render->add_option("--stride", r.screen.bytes_per_row, "Bytes per row (default: width x bytes per pixel)")
        ->type_name("BYTES")->check(CLI::Range(1, INT32_MAX));
    render->add_option("--frames", r.frames, "Frames to draw, 40 a second")->capture_default_str()
        ->check(CLI::Range(1, INT32_MAX));
    o.seed_option = render->add_option("--seed", o.seed, "Seed the random generator for a repeatable run");
    CLI::Option* no_direct = render->add_flag("--no-direct", o.no_direct, "Draw through the view only, without direct frame-buffer access");
    render->add_option("--reconnect-every", r.move_every, "Move the frame buffer before every K-th frame")
        ->type_name("K")->check(CLI::Range(1, INT32_MAX))->excludes(no_direct);
    render->add_option("--set", r.sets, "Override a setting for this run (repeatable)")->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    render->add_option("--settings", r.settings_file, "Read the settings from FILE instead of the stored ones")
        ->type_name("FILE")->check(CLI::ExistingFile);
    render->add_option("--add-on", r.addon_path, "Load another screen-saver add-on")->type_name("PATH");
    render->add_option("--png", r.png, "Write the last frame as a PNG")->type_name("FILE");
    render->add_option("--raw", r.raw, "Write the screen's bytes after the last frame")->type_name("FILE");
    render->add_option("--animation", r.animation, "Write every frame as an animated WebP")->type_name("FILE");
    return render;
}

CLI::App* add_settings(CLI::App& app, SettingsRequest& r)
{
    CLI::App* settings = app.add_subcommand("settings", "Show or change the stored settings");
    CLI::Option* set = settings->add_option("--set", r.sets, "Store a setting, as the module accepts it (repeatable)")
        ->type_name("KEY=VALUE")->allow_extra_args(false);
    settings->add_flag("--reset", r.reset, "Remove the stored settings")->excludes(set);
    settings->add_option("--settings", r.settings_file, "Use FILE instead of the stored settings")->type_name("FILE");
    settings->add_option("--add-on", r.addon_path, "The add-on whose settings these are")->type_name("PATH");
    return settings;
}

// The checks that need more than one option.
RenderRequest finish_render(RenderOptions& o)
{
    RenderRequest r = o.request;
    parse_size(o.size, &r.screen.width, &r.screen.height);
    r.screen.format = format_from_name(o.format);
    check_stride(r, o.format);
    if (*o.seed_option)
        r.seed = o.seed;
    r.access = o.no_direct ? FrameBufferAccess::view_only : FrameBufferAccess::direct;
    if (r.png.empty() && r.raw.empty() && r.animation.empty())
        throw InputError("render: give at least one of --png, --raw and --animation");
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("Runs the Moteswarm screen saver, a swarm of sparks, on Linux.", "moteswarm");
    app.set_version_flag("--version", "moteswarm " MOTESWARM_VERSION);
    // Commands are checked after parsing, so that a mistyped one is named.
    app.require_subcommand(0, 1);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("moteswarm: error: ") + e.what() + "\nRun with --help for more information.\n";
    });
    RenderOptions render_options;
    SettingsRequest settings_request;
    CLI::App* render = add_render(app, render_options);
    CLI::App* settings = add_settings(app, settings_request);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : exit_bad_input;
    }

    try {
        if (*render)
            return run_render(finish_render(render_options));
        if (*settings)
            return run_settings(settings_request);
        report_error("give a command, render or settings\nRun with --help for more information.");
        return exit_bad_input;
    } catch (const InputError& e) {
        report_error(e.what());
        return exit_bad_input;
    } catch (const std::bad_alloc&) {
        report_error("out of memory");
        return exit_failure;
    } catch (const std::exception& e) {
        report_error(e.what());
        return exit_failure;
    }
}
