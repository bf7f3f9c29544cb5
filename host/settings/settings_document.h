#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <Message.h>

// The text of a settings file: TOML, with one table for each add-on, named
// after the add-on's file. Each value is typed as the saver's own SaveState
// types its key (`types`), so that `gravity = -3` is a float for a saver
// that saves a float and `num_sparks = 16` an int32. Keys that the saver
// does not save, and other add-ons' tables, are kept as they are when the
// file is rewritten. Comments are not kept.

struct SettingsSyntaxError : std::runtime_error {
    SettingsSyntaxError(const std::string& what, int line, int column)
        : std::runtime_error(what), line(line), column(column)
    {
    }
    int line;
    int column;
};

// The text would not read back as what it was made from.
struct SettingsWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ReadSettings {
    // The add-on's values that have the types the saver gives them.
    BMessage message;
    // One line for each value left out: the key, the value and the type the
    // saver wants.
    std::vector<std::string> warnings;
    bool has_table = false;
};

// Throws SettingsSyntaxError when `text` is not TOML or the add-on's entry is
// not a table. `types` is called only when there is a table.
ReadSettings read_settings_text(std::string_view text, const std::string& addon,
    const std::function<BMessage()>& types);

// `text` with each field of `message` in place of its key in the add-on's
// table, everything else kept. Throws SettingsSyntaxError as above, and
// SettingsWriteError.
std::string write_settings_text(std::string_view text, const std::string& addon, const BMessage& message);

// `text` without the add-on's table: empty when nothing else is left. Sets
// `*removed` when there was such a table. Throws SettingsSyntaxError and
// SettingsWriteError.
std::string remove_settings_text(std::string_view text, const std::string& addon, bool* removed);
