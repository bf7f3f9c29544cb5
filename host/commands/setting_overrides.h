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
// its state through SaveState, and is deleted. With no settings, the types of
// the saver's keys (see settings_store.h).
BMessage module_state(const AddOn& addon, BMessage settings = BMessage());

// `settings` with each override in place of its key's field, its value read
// as the type under which `state` (the module's SaveState) holds the key.
// A float within the range of the add-on's saver is taken as its nearest
// float inside (see within_range). Throws InputError, listing the module's
// keys with their types, for a key that `state` lacks or a value that is not
// of its type.
BMessage apply_overrides(const BMessage& settings, const BMessage& state, const std::vector<SettingOverride>& overrides,
    const std::string& addon_path);

// A value that the saver did not take as it was given.
struct Replacement {
    std::string key;
    std::string asked;
    std::string kept; // empty when the saver dropped the key
};

// Each of `keys` whose value in `requested` the saver's state `accepted`
// does not hold as asked.
std::vector<Replacement> replaced_values(const BMessage& requested, const BMessage& accepted,
    const std::vector<std::string>& keys);

std::vector<std::string> keys_of(const BMessage& message);
std::vector<std::string> keys_of(const std::vector<SettingOverride>& overrides);

// "num_sparks=1000: the saver accepts 2 to 512", and what it uses instead.
std::string refusal_text(const std::string& addon_path, const Replacement& r);
