/*
 * Builds the text of the saver's settings from setting_descriptions and answers questions about a
 * single key. One table, built on first use, serves both settings_table_text() and
 * accepted_values(), while within_range() goes back to the numeric limits. Questions that name an
 * add-on are answered only when the path's last component is Moteswarm; otherwise the text is
 * empty or the float comes back unchanged.
 */
#include "settings/accepted_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "saver/settings.h"

namespace {

constexpr const char* moteswarm_addon = "Moteswarm";

std::string type_text(SettingKind kind)
{
    switch (kind) {
    case SettingKind::int32_value: return "int32";
    case SettingKind::float_value: return "float";
    case SettingKind::bool_value: return "bool";
    }
    return {};
}

std::vector<SettingRow> rows()
{
    std::vector<SettingRow> table;
    for (const SettingDescription& s : setting_descriptions) {
        const bool flag = s.kind == SettingKind::bool_value;
        table.push_back({ s.key, type_text(s.kind),
            flag ? (s.default_value != 0 ? "true" : "false") : shortest_text(s.default_value),
            flag ? "true or false" : shortest_text(s.low) + " to " + shortest_text(s.high) });
    }
    return table;
}

const SettingDescription* described(const std::string& key)
{
    for (const SettingDescription& s : setting_descriptions) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

} // namespace

std::string shortest_text(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. to_chars writes no terminating null, hence the string is built up to the returned
    // end.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

const std::vector<SettingRow>& moteswarm_settings()
{
    static const std::vector<SettingRow> table = rows();
    return table;
}

std::string settings_table_text()
{
    const std::vector<SettingRow> heading { { "KEY", "TYPE", "DEFAULT", "ACCEPTED" } };
    // Only three columns are measured: the last one is not padded, so lines carry no trailing
    // blanks.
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
            // Each cell is filled to its column's width plus two: a key of 5 characters in a
            // column of 12 gets 9 spaces.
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

float within_range(const std::string& addon_path, const std::string& key, double value, float f)
{
    const SettingDescription* s = described(key);
    // Written as a negated test so that a NaN also counts as out of range and leaves f alone.
    if (std::filesystem::path(addon_path).filename() != moteswarm_addon || s == nullptr
        || s->kind != SettingKind::float_value || !(value >= s->low && value <= s->high))
        return f;
    // Rounding to float can carry an accepted value past its limit: with a low of 0.7, the nearest
    // float is about 0.69999999, and one step up gives about 0.70000005.
    if (double(f) < s->low)
        f = std::nextafter(f, HUGE_VALF);
    // The same at the other end: with a high of 0.1, the nearest float is about 0.1000000015 and
    // steps down to about 0.09999999.
    if (double(f) > s->high)
        f = std::nextafter(f, -HUGE_VALF);
    return f;
}
