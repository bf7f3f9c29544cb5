#include "runner/access_choice.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <cmath>

#include "settings.h"

namespace {

// A direct block is 5 pixels a side on a screen of 1024 x 768, in
// proportion on others (the module's own rule).
constexpr double block_side = 5;
constexpr double block_screen_width = 1024;
constexpr double block_screen_height = 768;

// Drawn directly, the host finds what a frame changed by reading the pages
// it wrote, or sends whole frames while most of the screen changes: a cost
// that grows with the screen. Through the view each block is a call into
// the kits, and nothing is read back: a cost that grows with the blocks.
// Directly is cheaper once there are this many trail points to a pixel of
// the screen, on screens of up to direct_most_pixels; on larger ones the
// whole frames cost the display server more than the view's calls at any
// swarm the settings allow. Measured with the hack and its X server on
// Xvfb (scripts/measure-hack-cpu.sh), 15 cores AMD EPYC: at 1024 x 768 the
// two ways cost the same near 5,500 points, at 1920 x 1080 near 7,000 (the
// view 4 % dearer at 8,192); at 3840 x 2160 the view cost less up to 512
// sparks with trails of 128.
constexpr double direct_points_per_pixel = 1.0 / 150;
constexpr double direct_most_pixels = 4e6;

// Packing copies what changed once more in the hack, and spares the X
// server a page walk a row. Measured as above at 3840 x 2160 through the
// view: packed, 2,048 trail points (blocks over 6 % of the screen) cost
// 0.90 of the unpacked way, 8,192 (25 %) the same, 65,536 (200 %) 1.15:
// packed below a fifth, short of where the two cost the same.
constexpr double packed_most_cover = 0.2;

constexpr size_t help_width = 78;

} // namespace

std::optional<SwarmLoad> SwarmLoad::of(const BScreenSaver& saver)
{
    BMessage state;
    saver.SaveState(&state);
    SwarmLoad load { default_num_sparks, default_trail_length, default_blending };
    int32 number;
    bool known = false;
    if (state.FindInt32("num_sparks", &number) == B_OK) {
        load.num_sparks = number;
        known = true;
    }
    if (state.FindInt32("trail_length", &number) == B_OK) {
        load.trail_length = number;
        known = true;
    }
    if (!known)
        return std::nullopt;
    bool on;
    if (state.FindBool("blending", &on) == B_OK)
        load.blending = on;
    return load;
}

double block_cover(const SwarmLoad& load, int32 width, int32 height)
{
    const auto block_w = int32(double(width) / block_screen_width * block_side);
    const auto block_h = int32(double(height) / block_screen_height * block_side);
    const double blocks = double(load.num_sparks) * double(load.trail_length);
    return blocks * double(block_w) * double(block_h) / (double(width) * double(height));
}

FrameBufferAccess cheaper_access(const SwarmLoad& load, int32 width, int32 height)
{
    // Blocks blended with what is on screen go through the view anyway.
    if (load.blending)
        return FrameBufferAccess::view_only;
    const double pixels = double(width) * double(height);
    const double points = double(load.num_sparks) * double(load.trail_length);
    const bool direct = block_cover(load, width, height) > 0 && pixels <= direct_most_pixels
        && points >= pixels * direct_points_per_pixel;
    return direct ? FrameBufferAccess::direct : FrameBufferAccess::view_only;
}

bool packs_changes(const SwarmLoad& load, int32 width, int32 height)
{
    return block_cover(load, width, height) < packed_most_cover;
}

std::string access_rule_text()
{
    const std::string text = "Without --direct or --no-direct the saver draws the way that costs less for the "
                             "window's size and the settings: through its view while the blocks of a frame "
                             "(sparks x points of a trail) are fewer than one to "
        + std::to_string(std::lround(1 / direct_points_per_pixel))
        + " pixels of the window, straight into its pixels from there on; through its view on windows of "
          "more than "
        + std::to_string(std::lround(direct_most_pixels / 1e6)) + " million pixels, and with blending.";
    // Wrapped as the rest of the help.
    std::string wrapped;
    size_t line = 0;
    size_t from = 0;
    while (from < text.size()) {
        const size_t space = text.find(' ', from);
        const std::string word = text.substr(from, space == std::string::npos ? std::string::npos : space - from);
        if (line > 0 && line + 1 + word.size() > help_width) {
            wrapped += '\n';
            line = 0;
        } else if (line > 0) {
            wrapped += ' ';
            line++;
        }
        wrapped += word;
        line += word.size();
        from = space == std::string::npos ? text.size() : space + 1;
    }
    return wrapped;
}
