#pragma once

#include <string>
#include <vector>

// What a saver accepts for each of its settings, for messages, the help and
// the README. Known for the Moteswarm saver, from its own limits; a saver of
// another add-on says nothing of its ranges, so only what it does with a
// value can be told.

struct SettingRow {
    std::string key;
    std::string type;
    std::string default_value;
    std::string accepted;
};

// The Moteswarm saver's settings, in the order it saves them.
const std::vector<SettingRow>& moteswarm_settings();

// The rows as aligned text, one line each, under a heading.
std::string settings_table_text();

// What the add-on's saver accepts for `key`; empty when that is not known.
std::string accepted_values(const std::string& addon_path, const std::string& key);

// A limit as the shortest text that reads back as the same number: -10.01.
std::string shortest_text(double value);

// The float `f` read from the text of `value`, a value of the add-on's
// setting `key`. Where `value` lies within the saver's range but its nearest
// float does not (-10.01 has none of its own: the nearest lies just below),
// the nearest float inside, so that the range's ends as written are taken.
float within_range(const std::string& addon_path, const std::string& key, double value, float f);
