// The options of the program itself, with no command word: the screen-saver
// hack, as XScreenSaver, xsecurelock and MATE's screen saver start it.
#include <CLI/CLI.hpp>

#include <TypeConstants.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <utility>

#include "cli/input_error.h"
#include "cli/screen_options.h"
#include "cli/stop_signals.h"
#include "commands/command_line.h"
#include "commands/hack_request.h"
#include "commands/path_option.h"
#include "commands/window_id.h"
#include "runner/access_choice.h"
#include "settings.h"
#include "settings/accepted_values.h"
#include "settings/setting_values.h"

namespace {

// The settings of the saver that take a value, as the screen-saver daemons
// pass them after the options of the settings description; the bool is a
// pair of flags.
struct SettingOption {
    // Points into setting_descriptions, so it stays valid only as long as that table does.
    const SettingDescription* setting;
    type_code type;
};

// Keeps the table's order and leaves out the bool settings. Float settings become B_FLOAT_TYPE and
// every other kind B_INT32_TYPE, so a new kind of setting would be read as an integer until it
// gets a case here.
std::vector<SettingOption> value_settings()
{
    std::vector<SettingOption> options;
    for (const SettingDescription& s : setting_descriptions) {
        if (s.kind != SettingKind::bool_value)
            options.push_back({ &s, s.kind == SettingKind::float_value ? B_FLOAT_TYPE : B_INT32_TYPE });
    }
    return options;
}

// Built on the first call and unchanged after it. The index into this list ties a setting to its
// text in HackOptions::values and its option in HackOptions::value_options, so all three must keep
// the same size and order.
const std::vector<SettingOption>& setting_options()
{
    static const std::vector<SettingOption> options = value_settings();
    return options;
}

// Returns the first bool setting of the table. Only that one gets a pair of flags, since
// value_settings skips every bool; a second bool setting would have no option here.
const SettingDescription& flag_setting()
{
    for (const SettingDescription& s : setting_descriptions) {
        if (s.kind == SettingKind::bool_value)
            return s;
    }
    throw std::logic_error("the saver has no setting that is on or off");
}

std::string sentence(const std::string& text)
{
    std::string s = text;
    // The cast matters because toupper is undefined for negative char values other than EOF.
    s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Builds the help text from the same limits the description holds, so the range shown follows the
// table when it changes.
std::string range_text(const SettingDescription& s)
{
    return sentence(s.help) + ", from " + shortest_text(s.low) + " to " + shortest_text(s.high);
}

// Every option of the hack joins this group, which keeps them together in the program's help,
// apart from the command words.
constexpr const char* group = "Screen-saver hack (no command word)";

// The options of XScreenSaver's framework that the daemon and `programs:`
// lines pass to every hack, and that mean nothing here: the colormap is the
// window's own and the saver draws in colour at any visual.
constexpr std::array framework_no_ops {
    std::pair { "--install", "Accepted and ignored: the window's own colormap is used" },
    std::pair { "--noinstall", "Accepted and ignored, as --install" },
    std::pair { "--mono", "Accepted and ignored: the swarm is drawn in colour at every depth" },
};

// X's geometry string, [=][WxH][{+-}X{+-}Y], as stock hacks take it.
struct Geometry {
    int32 width = 0; // 0: not given
    int32 height = 0;
    std::optional<WindowPosition> position;
};

// Past this a window is no window of any screen.
constexpr int64_t most_geometry = 32767;

// Returns nothing for a text that is no geometry. "=800x600-0+20" gives 800 by 600 with x 0
// counted from the right edge and y 20 from the top; "800x600" gives a size and no position;
// "+10+20" gives a position and leaves the size 0.
std::optional<Geometry> parse_geometry(const std::string& text)
{
    // Size and position are each optional as a whole, so "800x" or "+10" alone does not match.
    // Five digits at most keep the number within reach of stol, which would throw on an overflow.
    static const std::regex form(R"(=?(?:([0-9]{1,5})x([0-9]{1,5}))?(?:([+-])([0-9]{1,5})([+-])([0-9]{1,5}))?)");
    std::smatch m;
    // With every part optional the pattern would match an empty text or a lone "=", so these two
    // are refused by hand.
    if (text.empty() || text == "=" || !std::regex_match(text, m, form))
        return std::nullopt;
    Geometry g;
    if (m[1].matched) {
        g.width = int32(std::stol(m[1].str()));
        g.height = int32(std::stol(m[2].str()));
        // A side of 0 is refused here because 0 means "not given" in the result. Five digits still
        // allow 99999, hence the upper limit.
        if (g.width <= 0 || g.height <= 0 || g.width > most_geometry || g.height > most_geometry)
            return std::nullopt;
    }
    if (m[3].matched) {
        const int64_t x = std::stol(m[4].str());
        const int64_t y = std::stol(m[6].str());
        if (x > most_geometry || y > most_geometry)
            return std::nullopt;
        // The signs are kept apart from the numbers because "-0" and "+0" name opposite edges,
        // which a signed integer could not tell.
        g.position = WindowPosition { int32(x), int32(y), m[3].str() == "-", m[5].str() == "-" };
    }
    return g;
}

// What the parser writes into, together with the option handles that tell whether each was given.
// The parser holds references to these fields and to the elements of values, so the object must
// stay in place and the vector must not be resized once the options are added.
struct HackOptions {
    HackRequest request;
    std::string window_id;
    std::string geometry;
    // One text for each entry of setting_options, at the same index. Texts rather than numbers,
    // because an override carries its value as text.
    std::vector<std::string> values = std::vector<std::string>(setting_options().size());
    bool root_flag = false;
    bool own_window = false;
    bool defaults = false;
    bool blending = false;
    bool no_blending = false;
    bool direct = false;
    bool no_direct = false;
    bool fps = false;
    bool no_fps = false;
    // Shared by all the flags that are accepted and ignored; nothing reads it.
    bool ignored = false;
    std::string visual;
    int64_t delay = 0;
    unsigned seed = 0;
    std::vector<CLI::Option*> given; // any of these chooses the hack
    // These three are not in given: they choose the hack too, but finish also needs to know which
    // of them was used.
    CLI::Option* root = nullptr;
    CLI::Option* window = nullptr;
    CLI::Option* own_window_option = nullptr;
    CLI::Option* defaults_option = nullptr;
    CLI::Option* blending_option = nullptr;
    CLI::Option* no_blending_option = nullptr;
    CLI::Option* fps_option = nullptr;
    CLI::Option* no_fps_option = nullptr;
    CLI::Option* delay_option = nullptr;
    CLI::Option* seed_option = nullptr;
    CLI::Option* geometry_option = nullptr;
    std::vector<CLI::Option*> value_options = std::vector<CLI::Option*>(setting_options().size());
};

// Tries the text by adding it to a message that is thrown away, so the command line refuses a
// malformed value before any add-on is loaded. An empty result means accepted, as CLI11 expects of
// a validator.
CLI::Validator value_of_type(const SettingOption& s)
{
    return CLI::Validator(
        [s](std::string& text) {
            BMessage scratch;
            return add_value_from_text(scratch, s.setting->key, s.type, text)
                ? std::string()
                : "'" + text + "' is not a value of type " + type_name(s.type);
        },
        "");
}

void add_settings(CLI::App& program, HackOptions& o)
{
    for (size_t i = 0; i < setting_options().size(); i++) {
        const SettingOption& s = setting_options()[i];
        // The default string only appears in the help; an option left out leaves its text empty
        // and makes no override. TakeLast lets a value appended to an existing line replace an
        // earlier one instead of being an error.
        o.value_options[i] = program.add_option(s.setting->option, o.values[i], range_text(*s.setting))
                                 ->group(group)
                                 ->type_name(s.setting->value_name)
                                 ->default_str("the stored setting")
                                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                                 ->check(value_of_type(s));
        o.given.push_back(o.value_options[i]);
    }
    const SettingDescription& flag = flag_setting();
    const std::string on = flag.option;
    // Drops the two leading dashes and puts "--no-" before the rest, so an option "--x" gets the
    // counterpart "--no-x". The description's option must start with two dashes for this.
    const std::string off = "--no-" + on.substr(2);
    o.blending_option = program.add_flag(on, o.blending, sentence(flag.help))->group(group);
    // Giving both flags of this pair is an error, unlike --fps and --no-fps, where the last one
    // counts.
    o.no_blending_option
        = program.add_flag(off, o.no_blending, sentence(flag.off_help))->group(group)->excludes(o.blending_option);
    o.given.push_back(o.blending_option);
    o.given.push_back(o.no_blending_option);
}

// A hack's frame rate slider goes down to no delay at all; a tick of ten
// seconds is already no animation.
constexpr int64_t max_delay = 10'000'000;

void add_framework_options(CLI::App& program, HackOptions& o)
{
    o.fps_option = program.add_flag("--fps", o.fps, "Show frames a second and the CPU load in the bottom left corner")
                       ->group(group);
    o.no_fps_option
        = program.add_flag("--no-fps", o.no_fps, "Show no frame rate; the last of the two counts")->group(group);
    // The number is used only if the option was given, so an explicit 0 (no delay at all) stays
    // distinct from the saver's own tick.
    o.delay_option = program.add_option("--delay", o.delay, "Time from one frame to the next, in microseconds")
                         ->type_name("USECS")
                         ->default_str("the saver's tick, " + std::to_string(tick_usecs))
                         ->group(group)
                         ->check(CLI::Range(int64_t(0), max_delay));
    o.given.insert(o.given.end(), { o.fps_option, o.no_fps_option, o.delay_option });
    // The ignored options still join given, so a line holding nothing but "--install" is taken as
    // a hack line and gets the hack's error message about the missing window.
    for (const auto& [name, help] : framework_no_ops)
        o.given.push_back(program.add_flag(name, o.ignored, help)->group(group));
    o.given.push_back(
        program.add_option("--visual", o.visual, "Accepted and ignored: the swarm is drawn with the window's visual")
            ->type_name("NAME")
            ->group(group));
}

// Adds the hack's options to the program itself, not to a subcommand. Apart from the three that
// select a window, each must be pushed to given, or a line with only that option would not be
// recognised as a hack line.
void add_options(CLI::App& program, HackOptions& o)
{
    HackRequest& r = o.request;
    o.root = program.add_flag("--root", o.root_flag, "Draw on $XSCREENSAVER_WINDOW, or on the root window without it")
                 ->group(group);
    // The settings dialog appends --window-id to a line that has --root.
    o.window = program
                   .add_option("--window-id", o.window_id,
                       "Draw on the window ID (hex 0x... or decimal), even with --root")
                   ->type_name("ID")
                   ->group(group)
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                   ->check(CLI::Validator(
                       [](std::string& text) {
                           // Uses the same parser as finish, so a window id that passes here also
                           // converts there.
                           return parse_window_id(text) ? std::string() : "'" + text + "' is not a window id";
                       },
                       ""));
    // Excludes --root but not --window-id; when a window id is given as well, finish lets the id
    // win.
    o.own_window_option = program
                              .add_flag("--window", o.own_window,
                                  "Draw in a window of the program's own, as the run command does")
                              ->group(group)
                              ->excludes(o.root);
    o.geometry_option
        = program
              .add_option("--geometry", o.geometry,
                  "With --window: the window's size and place, WxH+X+Y as X writes them (a part may be left out)")
              ->type_name("GEOMETRY")
              ->group(group)
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
              ->check(CLI::Validator(
                  [](std::string& text) {
                      // The same parser again, which is what lets finish dereference its result
                      // without a test.
                      return parse_geometry(text) ? std::string() : "'" + text + "' is not a geometry WxH+X+Y";
                  },
                  ""));
    o.given.push_back(o.geometry_option);
    o.given.push_back(program.add_option("--display", r.display, "Draw on the X display NAME, not on $DISPLAY")
                          ->type_name("NAME")
                          ->group(group));
    o.defaults_option
        = program
              .add_flag("--defaults", o.defaults,
                  "Start from the saver's defaults, not the stored settings: each setting not given is its default, "
                  "as the settings dialog means its command lines")
              ->group(group);
    o.given.push_back(o.defaults_option);
    add_settings(program, o);
    add_framework_options(program, o);
    o.given.push_back(program.add_option("--frames", r.frames, "Stop after N frames")
                          ->type_name("N")
                          ->default_str("run until ended")
                          ->group(group)
                          ->check(CLI::Range(1, INT32_MAX)));
    o.seed_option = program.add_option("--seed", o.seed, "Seed the random generator, for a repeatable run")
                        ->type_name("N")
                        ->default_str("from the clock")
                        ->group(group);
    o.given.push_back(o.seed_option);
    // The two access options come from a helper shared with the run command; they are only moved
    // into the hack's group here.
    for (CLI::Option* way : add_way_options(program, o.direct, o.no_direct))
        o.given.push_back(way->group(group));
    // Excludes --defaults because that flag works by replacing the settings file, so the two would
    // compete for one field.
    CLI::Option* settings_option = program
                                       .add_option("--settings", r.settings_file,
                                           "Read the settings from FILE; /dev/null gives the defaults")
                                       ->type_name("FILE")
                                       ->default_str("the stored settings")
                                       ->group(group)
                                       ->check(CLI::ExistingFile)
                                       ->excludes(o.defaults_option);
    o.given.push_back(settings_option);
    o.given.push_back(program.add_option("--add-on", r.addon_path, "Load another screen-saver add-on")
                          ->type_name("PATH")
                          ->default_str("Moteswarm, installed with the program")
                          ->check(named_file())
                          ->group(group));
}

// --fps and --no-fps: the one given last.
bool fps_shown(const CLI::App& program, const HackOptions& o)
{
    bool shown = false;
    // Walks the options in the order they were typed, because the two bool fields cannot tell
    // which came last. "--fps --no-fps" ends as false, "--no-fps --fps" as true, and neither
    // leaves false.
    for (const CLI::Option* option : program.parse_order()) {
        if (option == o.fps_option)
            shown = true;
        else if (option == o.no_fps_option)
            shown = false;
    }
    return shown;
}

// Tells whether the line is meant for the hack at all, not whether it is complete: "--fps" alone
// answers true and is then refused by finish with a message saying what is needed.
bool chosen(const HackOptions& o)
{
    if (*o.root || *o.window || *o.own_window_option)
        return true;
    for (const CLI::Option* option : o.given) {
        if (*option)
            return true;
    }
    return false;
}

// Turns the parsed options into a request. It must run after parsing, since it asks each option
// whether it was given; an option left out keeps the request's own default.
HackRequest finish(const CLI::App& program, const HackOptions& o)
{
    // Comes before the check for a window, so that hack options in front of a command word get the
    // message that explains the mix-up.
    if (!program.get_subcommands().empty())
        throw InputError("--root, --window-id and the hack's options take no command word; give "
            + program.get_subcommands().front()->get_name() + " its own options after it");
    if (!*o.root && !*o.window && !*o.own_window_option)
        throw InputError("give --root, --window-id ID or --window to run as a screen-saver hack, or a command");
    HackRequest r = o.request;
    // With a window id, --root adds nothing: the id decides. With --root alone both window_id and
    // own_window stay unset, which run_hack resolves through the environment.
    if (*o.window)
        r.window_id = parse_window_id(o.window_id);
    else if (*o.own_window_option)
        r.own_window = true;
    // The root window and a daemon's have their own size and place.
    if (*o.geometry_option && r.own_window) {
        const Geometry g = *parse_geometry(o.geometry);
        r.width = g.width;
        r.height = g.height;
        r.position = g.position;
    }
    // An empty settings file would mean the stored settings, so the defaults are asked for by
    // naming a file with nothing in it.
    if (*o.defaults_option)
        r.settings_file = "/dev/null";
    r.show_fps = fps_shown(program, o);
    if (*o.delay_option)
        r.delay_usecs = o.delay;
    // Only settings that were given become overrides; the others keep the value of the settings
    // file or the default.
    for (size_t i = 0; i < setting_options().size(); i++) {
        if (*o.value_options[i])
            r.overrides.push_back({ setting_options()[i].setting->key, o.values[i] });
    }
    // The two flags exclude each other, so testing the positive one is enough to choose the text.
    if (*o.blending_option || *o.no_blending_option)
        r.overrides.push_back({ flag_setting().key, *o.blending_option ? "true" : "false" });
    // Tests the option and not the number, because 0 is a seed like any other.
    if (*o.seed_option)
        r.seed = o.seed;
    r.access = chosen_way(o.direct, o.no_direct);
    return r;
}

} // namespace

// The two rules of which settings the hack runs, and what the framework's
// options do here.
constexpr const char* hack_footer = R"(
The hack's settings: a line with --defaults runs the saver's defaults and
exactly the settings on it, as XScreenSaver's settings dialog writes its lines
(it leaves out each setting at its default). A line without it, such as MATE's
desktop entry, runs the stored settings (configure, settings --set) with those
on it in their place. Every option may be written with one dash (-root,
-num-sparks 100). --install, --noinstall, --mono and --visual are accepted and
do nothing.

)";

// Registers the hack as the command without a word. The parser keeps references into the options,
// while the two returned functions share their ownership, so the Command must be kept until
// parsing and running are over. Its last member lets the caller ask, after parsing, whether the
// line chose the hack.
Command add_hack_command(CLI::App& program)
{
    auto options = std::make_shared<HackOptions>();
    add_options(program, *options);
    program.footer(std::string(hack_footer) + access_rule_text());
    CLI::App* app = &program;
    return { app, [app, options] { return StopSignals::end_by_received(run_hack(finish(*app, *options))); },
        [options] { return chosen(*options); } };
}

// Rewrites single-dash long options to the double-dash form the parser knows. The options must
// already be registered, since only words that name one of them are changed, and the result must
// be what gets parsed.
std::vector<std::string> with_double_dashes(const CLI::App& program, int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    // Starts after the program's name. It does not stop at a command word, so "-frames" after one
    // is rewritten too.
    for (size_t i = 1; i < args.size(); i++) {
        std::string& a = args[i];
        // Whatever follows "--" is not an option and stays as typed.
        if (a == "--")
            break;
        if (a.size() < 3 || a[0] != '-' || a[1] == '-')
            continue;
        // A single letter is a short option; "-10" is a value.
        const std::string name = "-" + a.substr(0, a.find('='));
        // The name is looked up without its value: "-delay=100" is tested as "--delay" and becomes
        // "--delay=100". "-10" would be "--10", which names no option, so it stays a negative
        // number.
        if (program.get_option_no_throw(name) != nullptr)
            a.insert(0, "-");
    }
    return args;
}
