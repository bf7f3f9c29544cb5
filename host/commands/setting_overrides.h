#pragma once

#include <string>
#include <vector>

#include <Message.h>

class AddOn;

// One --set KEY=VALUE.
struct SettingOverride {
    std::string key;
    std::string value;
};

// Throws InputError when `text` has no '=' or no key.
SettingOverride parse_override(const std::string& text);

// What the module makes of `settings`: a saver instantiated with them writes
// its state through SaveState, and is deleted.
BMessage module_state(const AddOn& addon, BMessage settings);

// `settings` with each override in place of its key's field, its value read
// as the type under which `state` (the module's SaveState) holds the key.
// Throws InputError, listing the module's keys with their types, for a key
// that `state` lacks or a value that is not of its type.
BMessage apply_overrides(const BMessage& settings, const BMessage& state,
    const std::vector<SettingOverride>& overrides);

// One line for each override that `accepted` does not hold as asked, saying
// what the module made of it.
std::vector<std::string> replaced_overrides(const BMessage& requested, const BMessage& accepted,
    const std::vector<SettingOverride>& overrides);
