#include "settings/accepted_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "saver/settings.h"

namespace {

constexpr const char* moteswarm_addon = "Moteswarm";

std::string shortest(float value)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The widest floats within the saver's double limits, as typed values that
// it accepts: -10.01 itself, as a float, lies below the lower limit.
float highest_float_within(double limit)
{
    const float f = float(limit);
    return double(f) <= limit ? f : std::nextafter(f, -INFINITY);
}

std::vector<SettingRow> rows()
{
    return {
        { "num_sparks", "int32", std::to_string(default_num_sparks),
            std::to_string(min_num_sparks) + " to " + std::to_string(max_num_sparks) },
        { "trail_length", "int32", std::to_string(default_trail_length),
            std::to_string(min_trail_length) + " to " + std::to_string(max_trail_length) },
        { "gravity", "float", shortest(default_gravity),
            shortest(lowest_gravity) + " to " + shortest(highest_float_within(max_gravity)) },
        { "blending", "bool", default_blending ? "true" : "false", "true or false" },
    };
}

} // namespace

const std::vector<SettingRow>& moteswarm_settings()
{
    static const std::vector<SettingRow> table = rows();
    return table;
}

std::string settings_table_text()
{
    const std::vector<SettingRow> heading { { "KEY", "TYPE", "DEFAULT", "ACCEPTED" } };
    size_t widths[3] = { 0, 0, 0 };
    for (const auto* list : { &heading, &moteswarm_settings() }) {
        for (const SettingRow& r : *list) {
            widths[0] = std::max(widths[0], r.key.size());
            widths[1] = std::max(widths[1], r.type.size());
            widths[2] = std::max(widths[2], r.default_value.size());
        }
    }
    std::string text = "Settings of the Moteswarm saver:\n";
    for (const auto* list : { &heading, &moteswarm_settings() }) {
        for (const SettingRow& r : *list) {
            text += "  " + r.key + std::string(widths[0] - r.key.size() + 2, ' ') + r.type
                + std::string(widths[1] - r.type.size() + 2, ' ') + r.default_value
                + std::string(widths[2] - r.default_value.size() + 2, ' ') + r.accepted + "\n";
        }
    }
    return text;
}

std::string accepted_values(const std::string& addon_path, const std::string& key)
{
    if (std::filesystem::path(addon_path).filename() != moteswarm_addon)
        return {};
    for (const SettingRow& r : moteswarm_settings()) {
        if (r.key == key)
            return r.accepted;
    }
    return {};
}
