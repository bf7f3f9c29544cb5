#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Message.h>

// The host keeps each add-on's settings in a TOML file under
// $XDG_CONFIG_HOME/moteswarm, named after the add-on (Moteswarm.toml), in a
// table of the add-on's name (see settings_document.h). `types` is what the
// saver's own SaveState gives: each stored value is read as the type it has
// there.

std::filesystem::path settings_path_for(const std::string& addon_path);

struct StoredSettings {
    BMessage message;
    bool found = false; // the file holds a table for the add-on
    // Why the file could not be used, naming it (and the line and column);
    // the message is then empty and the file is left as it is.
    std::optional<std::string> problem;
    // Values left out of the message, each naming the file, the key and the
    // value: the saver uses its own defaults for them.
    std::vector<std::string> warnings;
};

// `types` is called only when the file holds a table for the add-on, so that
// a saver is not made for nothing.
StoredSettings load_settings(const std::filesystem::path& path, const std::string& addon_path,
    const std::function<BMessage()>& types);

// One read-modify-write that no other writer interleaves with: under a lock
// beside the file, reads the stored settings, gives them to `change` and
// stores what it returns, with every key it lacks kept as it was, by an
// atomic rename of a complete, synced file. When `change` throws, nothing is
// stored; when it returns for a file that could not be used, that file is
// replaced whole. Throws InputError when `path` names anything but a regular file or
// nothing; std::runtime_error when it cannot be written, the stored file then
// unchanged.
void update_settings(const std::filesystem::path& path, const std::string& addon_path, const BMessage& types,
    const std::function<BMessage(const StoredSettings&)>& change);

// Removes the add-on's settings, and the file when nothing else is left in
// it (or it cannot be read); false when there were none.
bool remove_settings(const std::filesystem::path& path, const std::string& addon_path);
