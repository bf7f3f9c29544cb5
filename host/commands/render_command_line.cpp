// The options of `moteswarm render`.
#include <CLI/CLI.hpp>

#include <climits>
#include <memory>

#include "cli/input_error.h"
#include "cli/screen_options.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "emulation/pixel_codec.h"

namespace {

constexpr int32 default_width = 1024;
constexpr int32 default_height = 768;
// Ten seconds at the module's tick of 25 ms.
constexpr int32 default_frames = 400;

struct RenderOptions {
    RenderRequest request {};
    std::string size = std::to_string(default_width) + "x" + std::to_string(default_height);
    std::string format = "rgb32";
    unsigned seed = 0;
    bool no_direct = false;
    CLI::Option* seed_option = nullptr;
};

void check_stride(const RenderRequest& r, const std::string& format_name)
{
    const int64 row = int64(r.screen.width) * emulation::pixel_size(r.screen.format);
    if (r.screen.bytes_per_row != 0 && r.screen.bytes_per_row < row)
        throw InputError("--stride: " + std::to_string(r.screen.bytes_per_row) + " is less than a row of "
            + std::to_string(r.screen.width) + " " + format_name + " pixels (" + std::to_string(row) + " bytes)");
}

void add_options(CLI::App* render, RenderOptions& o)
{
    RenderRequest& r = o.request;
    r.frames = default_frames;
    render->add_option("--size", o.size, "Screen size in pixels")->type_name("WxH")->capture_default_str()
        ->check(CLI::Validator([](std::string& s) { int32 w, h; return parse_size(s, &w, &h); }, ""));
    render->add_option("--format", o.format, "Pixel format of the screen")->capture_default_str()
        ->check(CLI::IsMember(format_names()));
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
}

// The checks that need more than one option.
RenderRequest finish(const RenderOptions& o)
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

Command add_render_command(CLI::App& program)
{
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render = program.add_subcommand("render", "Run the saver with no display and write its frames to files");
    add_options(render, *options);
    return { render, [options] { return run_render(finish(*options)); } };
}
