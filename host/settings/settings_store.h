#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <Message.h>

// The host keeps each add-on's settings message in a text file (see
// message_text.h) under $XDG_CONFIG_HOME/moteswarm, named after the add-on.

std::filesystem::path settings_path_for(const std::string& addon_path);

struct StoredSettings {
    BMessage message;
    bool found = false;
    // Why the file could not be used, naming it and the line; the message is
    // then empty and the file is left as it is.
    std::optional<std::string> problem;
};

StoredSettings load_settings(const std::filesystem::path& path);

// Writes a temporary file beside `path` and renames it over `path`, so that a
// reader sees the old settings or the new ones, never a part. Throws
// std::runtime_error.
void store_settings(const std::filesystem::path& path, const BMessage& message,
    const std::string& addon_name);

// False when there was no file.
bool remove_settings(const std::filesystem::path& path);
