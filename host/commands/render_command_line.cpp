// The options of `moteswarm render`.
#include <CLI/CLI.hpp>

#include <climits>
#include <memory>

#include "cli/input_error.h"
#include "cli/screen_options.h"
#include "cli/stop_signals.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/path_option.h"
#include "emulation/pixel_codec.h"

namespace {

constexpr int32 default_width = 1024;
// Both sides also make up the default text of --size, so the help and the value used cannot drift
// apart.
constexpr int32 default_height = 768;
// Ten seconds at the module's tick of 25 ms.
constexpr int32 default_frames = 400;

// Holds the request the parser fills directly, plus the values that need converting first: size
// and format stay text until finish. The parser refers to these fields, so the object must outlive
// parsing.
struct RenderOptions {
    RenderRequest request {};
    std::string size = std::to_string(default_width) + "x" + std::to_string(default_height);
    std::string format = "rgb32";
    unsigned seed = 0;
    bool no_direct = false;
    CLI::Option* seed_option = nullptr;
};

// Refuses a stride shorter than one row of pixels; 0 means none was asked for and passes. At 4
// bytes a pixel, a width of 1024 needs 4096 bytes, so 4095 is refused and 4096 accepted.
void check_stride(const RenderRequest& r, const std::string& format_name)
{
    // Widened before the multiplication, so that a large width cannot overflow 32 bits.
    const int64 row = int64(r.screen.width) * emulation::pixel_size(r.screen.format);
    if (r.screen.bytes_per_row != 0 && r.screen.bytes_per_row < row)
        throw InputError("--stride: " + std::to_string(r.screen.bytes_per_row) + " is less than a row of "
            + std::to_string(r.screen.width) + " " + format_name + " pixels (" + std::to_string(row) + " bytes)");
}

std::string format_list()
{
    const std::vector<std::string> names = format_names();
    std::string list;
    // Nothing goes before the first name, " or " before the last and a comma before the rest:
    // three names read "a, b or c", two read "a or b".
    for (size_t i = 0; i < names.size(); i++)
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return list;
}

void add_screen_options(CLI::App* render, RenderOptions& o)
{
    RenderRequest& r = o.request;
    // The group applies to options added after this line, so the order of the calls decides under
    // which heading an option is listed.
    render->option_defaults()->group("Screen");
    add_size_option(*render, o.size, "Screen size in pixels, each side up to " + std::to_string(max_side));
    render->add_option("--format", o.format, "Pixel format: " + format_list())
        ->type_name("NAME")
        ->capture_default_str()
        ->check(CLI::IsMember(format_names()).description(""));
    render->add_option("--stride", r.screen.bytes_per_row, "Bytes per row, at least one row of pixels")
        ->type_name("BYTES")
        ->default_str("width x bytes per pixel")
        ->check(CLI::Range(1, INT32_MAX));
    CLI::Option* no_direct = render->add_flag("--no-direct", o.no_direct,
        "Give the saver no frame buffer: it draws through its view");
    // Excludes --no-direct, since without a frame buffer there is nothing to move.
    render
        ->add_option("--reconnect-every", r.move_every,
            "Move the frame buffer to new memory before every K-th frame, as a display may")
        ->type_name("K")
        ->check(CLI::Range(1, INT32_MAX))
        ->excludes(no_direct);
}

void add_run_options(CLI::App* render, RenderOptions& o)
{
    RenderRequest& r = o.request;
    // Must be set before the option is added, because capture_default_str copies the current value
    // into the help.
    r.frames = default_frames;
    render->option_defaults()->group("Run");
    render->add_option("--frames", r.frames, "Frames to draw, 40 to a second")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::Range(1, INT32_MAX));
    o.seed_option = render->add_option("--seed", o.seed, "Seed the random generator, for a repeatable run")
                        ->type_name("N")
                        ->default_str("from the clock");
    // Without allow_extra_args(false) a list option would also take the words after its first
    // value; this way each --set takes exactly one.
    render->add_option("--set", r.sets, "Change a setting for this run only; repeatable")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    // The check for an empty path comes first, so an empty value is answered with the hint to
    // leave the option out and not with a missing file.
    render->add_option("--settings", r.settings_file, "Read the settings from FILE; /dev/null gives the defaults")
        ->type_name("FILE")
        ->default_str("the stored settings")
        ->check(named_file())
        ->check(CLI::ExistingFile);
    render->add_option("--add-on", r.addon_path, "Load another screen-saver add-on")
        ->type_name("PATH")
        ->default_str("Moteswarm, installed with the program")
        ->check(named_file());
}

// Each output is optional by itself; that at least one is given is checked in finish, which sees
// them all.
void add_output_options(CLI::App* render, RenderOptions& o)
{
    RenderRequest& r = o.request;
    render->option_defaults()->group("Output, at least one of --png, --raw and --animation");
    render->add_option("--png", r.png, "Write the last frame as a PNG image, or to standard output for -")
        ->type_name("FILE");
    render->add_option("--raw", r.raw, "Write the screen's bytes after the last frame, or to standard output for -")
        ->type_name("FILE");
    render
        ->add_option("--animation", r.animation,
            "Write every frame as an animated WebP image, or to standard output for -")
        ->type_name("FILE");
    render->option_defaults()->group("Progress");
    // Kept so that --verbose can exclude it; the two ask for opposite things.
    CLI::Option* quiet = render->add_flag("-q,--quiet", r.quiet, "Show no progress");
    render->add_flag("-v,--verbose", r.verbose, "Without a terminal, sum the run up in one line at its end")
        ->excludes(quiet);
}

// The checks that need more than one option.
RenderRequest finish(const RenderOptions& o)
{
    // Works on a copy, which leaves the parsed options as they were.
    RenderRequest r = o.request;
    parse_size(o.size, &r.screen.width, &r.screen.height);
    r.screen.format = format_from_name(o.format);
    // Needs both the width and the format, so it has to follow the two conversions above.
    check_stride(r, o.format);
    // The seed stays unset unless given, which is how 0 remains usable as a seed.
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
    add_screen_options(render, *options);
    add_run_options(render, *options);
    add_output_options(render, *options);
    // The function shares ownership of the options the parser writes to. finish runs only when the
    // command is executed, so its errors come after parsing and only for this command.
    return { render, [options] { return StopSignals::end_by_received(run_render(finish(*options))); } };
}
