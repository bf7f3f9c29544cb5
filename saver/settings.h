#pragma once

#include <SupportDefs.h>

#include <string_view>

#include "spark.h"
#include "step.h"

// The settings' defaults and ranges, for the saver, its panel and every
// reader of them.

inline constexpr int32 default_num_sparks = 16;
inline constexpr int32 min_num_sparks = 2;
inline constexpr int32 max_num_sparks = max_sparks;

inline constexpr int32 default_trail_length = 24;
inline constexpr int32 min_trail_length = 3;
// A trail never holds more points than its ring.
inline constexpr int32 max_trail_length = trail_ring_size;

inline constexpr float default_gravity = -3;
inline constexpr double min_gravity = -10.01;
inline constexpr double max_gravity = 5.01;
// The float nearest to min_gravity that is not below it: the float of -10.01
// itself lies below, and would be refused when the settings are loaded.
inline constexpr float lowest_gravity = -10.0099992752075195312f;
static_assert(double(lowest_gravity) >= min_gravity);

inline constexpr bool default_blending = false;

// The time from one frame to the next, in microseconds: 40 frames a second.
inline constexpr int32 tick_usecs = 25000;

// Each setting stated once: what the saver keeps, what its panel and the
// settings dialog show, and the hack's option. The host's messages, options
// and help, the settings description, the manual page and the completion
// are made from this table.
enum class SettingKind { int32_value, float_value, bool_value };

struct SettingDescription {
    const char* key;
    SettingKind kind;
    double default_value;
    double low; // the range, which the saver keeps; none for a bool
    double high;
    const char* label; // the panel's
    const char* low_label;
    const char* high_label;
    const char* option; // the hack's, for this run only
    const char* value_name;
    const char* help;          // what the setting means, as the help and the manual page say
    const char* off_help = ""; // a bool's, for its --no- option
};

inline constexpr SettingDescription setting_descriptions[] = {
    { "num_sparks", SettingKind::int32_value, default_num_sparks, min_num_sparks, max_num_sparks, "Number of Particles",
        "Fewer", "More", "--num-sparks", "N", "sparks in the swarm" },
    { "trail_length", SettingKind::int32_value, default_trail_length, min_trail_length, max_trail_length,
        "Trail Length", "Short", "Long", "--trail-length", "N", "points in each trail" },
    { "gravity", SettingKind::float_value, default_gravity, min_gravity, max_gravity, "Interaction", "Repulse",
        "Attract", "--gravity", "G", "negative pushes the sparks apart, positive pulls them together" },
    { "blending", SettingKind::bool_value, default_blending, 0, 1, "Enable blending", "", "", "--blending", "",
        "blend each block with what is on screen, drawing through the view", "draw each block over what is on screen" },
};

// The table's rows by name, for the panel.
enum SettingIndex { num_sparks_index, trail_length_index, gravity_index, blending_index };
static_assert(std::string_view(setting_descriptions[num_sparks_index].key) == "num_sparks");
static_assert(std::string_view(setting_descriptions[trail_length_index].key) == "trail_length");
static_assert(std::string_view(setting_descriptions[gravity_index].key) == "gravity");
static_assert(std::string_view(setting_descriptions[blending_index].key) == "blending");
