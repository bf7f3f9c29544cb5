/*
 * Turns --set texts into typed fields of a settings message and words what the saver did not take.
 * module_state asks a short-lived saver for its keys and types, and apply_overrides writes the
 * parsed texts under those types. Passing the result through module_state again gives the accepted
 * state, which replaced_values compares with the request for refusal_text to describe.
 */
#include "commands/setting_overrides.h"

#include <algorithm>
#include <cstdlib>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "settings/accepted_values.h"
#include "settings/setting_values.h"

namespace {

std::string key_list(const BMessage& state)
{
    std::string list;
    char* name;
    type_code type;
    for (int32 i = 0; state.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++)
        list += std::string(i > 0 ? ", " : "") + name + " (" + type_name(type) + ")";
    return list.empty() ? "none" : list;
}

} // namespace

SettingOverride parse_override(const std::string& text)
{
    const size_t equals = text.find('=');
    // Only the first '=' splits, so "a=b=c" is key "a" with value "b=c", and "a=" gives an empty
    // value.
    if (equals == std::string::npos || equals == 0)
        throw InputError("--set: '" + shown(text) + "' is not KEY=VALUE");
    return SettingOverride { text.substr(0, equals), text.substr(equals + 1) };
}

BMessage module_state(const AddOn& addon, BMessage settings)
{
    BMessage state;
    addon.instantiate(&settings)->SaveState(&state);
    return state;
}

BMessage apply_overrides(const BMessage& settings, const BMessage& state, const std::vector<SettingOverride>& overrides,
    const std::string& addon_path)
{
    BMessage result = settings;
    for (const SettingOverride& o : overrides) {
        type_code type;
        if (state.GetInfo(o.key.c_str(), &type) != B_OK)
            throw InputError("--set: unknown key '" + shown(o.key) + "'; the keys are " + key_list(state));
        // Removing the field first drops a stored value of another type or an array, and lets the
        // last of several overrides for one key win.
        result.RemoveName(o.key.c_str());
        if (!add_value_from_text(result, o.key, type, o.value))
            throw InputError("--set: " + o.key + " takes " + type_name(type) + " values, not '" + shown(o.value)
                + "'; the keys are " + key_list(state));
        float f;
        if (type == B_FLOAT_TYPE && result.FindFloat(o.key.c_str(), &f) == B_OK) {
            // The text is read again as a double because f is already rounded: 0.1 becomes a float
            // slightly above 0.1, which would miss a maximum of 0.1.
            const float inside = within_range(addon_path, o.key, std::strtod(o.value.c_str(), nullptr), f);
            if (inside != f)
                result.ReplaceFloat(o.key.c_str(), inside);
        }
    }
    return result;
}

std::vector<Replacement> replaced_values(const BMessage& requested, const BMessage& accepted,
    const std::vector<std::string>& keys)
{
    std::vector<Replacement> replaced;
    for (const std::string& key : keys) {
        type_code type;
        // A key that was never requested cannot have been refused.
        if (requested.GetInfo(key.c_str(), &type) != B_OK)
            continue;
        const std::string asked = value_to_text(requested, key, type, 0);
        type_code kept_type;
        if (accepted.GetInfo(key.c_str(), &kept_type) != B_OK) {
            replaced.push_back({ key, asked, "" });
            continue;
        }
        const std::string kept = value_to_text(accepted, key, kept_type, 0);
        // Values are compared as text, first element only; a changed type counts even when both
        // texts are the same.
        if (kept_type != type || kept != asked)
            replaced.push_back({ key, asked, kept });
    }
    return replaced;
}

std::vector<std::string> keys_of(const BMessage& message)
{
    std::vector<std::string> keys;
    char* name;
    type_code type;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++)
        keys.push_back(name);
    return keys;
}

std::vector<std::string> keys_of(const std::vector<SettingOverride>& overrides)
{
    std::vector<std::string> keys;
    for (const SettingOverride& o : overrides) {
        // A key set twice is listed once, at its first place, so it is reported once.
        if (std::find(keys.begin(), keys.end(), o.key) == keys.end())
            keys.push_back(o.key);
    }
    return keys;
}

std::string refusal_text(const std::string& addon_path, const Replacement& r)
{
    const std::string accepted = accepted_values(addon_path, r.key);
    std::string text = r.key + "=" + shown(r.asked) + ": the saver ";
    // With no accepted values known and the key dropped, x=5 reads "x=5: the saver does not take
    // it and drops the key".
    text += accepted.empty() ? "does not take it" : "accepts " + accepted;
    text += r.kept.empty() ? " and drops the key" : " and uses " + r.kept + " instead";
    return text;
}
