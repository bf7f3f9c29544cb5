#include "commands/setting_overrides.h"

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "settings/message_text.h"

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
    if (equals == std::string::npos || equals == 0)
        throw InputError("--set: '" + text + "' is not KEY=VALUE");
    return SettingOverride { text.substr(0, equals), text.substr(equals + 1) };
}

BMessage module_state(const AddOn& addon, BMessage settings)
{
    BMessage state;
    addon.instantiate(&settings)->SaveState(&state);
    return state;
}

BMessage apply_overrides(const BMessage& settings, const BMessage& state,
    const std::vector<SettingOverride>& overrides)
{
    BMessage result = settings;
    for (const SettingOverride& o : overrides) {
        type_code type;
        if (state.GetInfo(o.key.c_str(), &type) != B_OK)
            throw InputError("--set: unknown key '" + o.key + "'; the keys are " + key_list(state));
        result.RemoveName(o.key.c_str());
        if (!add_value_from_text(result, o.key, type, o.value))
            throw InputError("--set: " + o.key + " takes " + type_name(type) + " values, not '" + o.value
                + "'; the keys are " + key_list(state));
    }
    return result;
}

std::vector<std::string> replaced_overrides(const BMessage& requested, const BMessage& accepted,
    const std::vector<SettingOverride>& overrides)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < overrides.size(); i++) {
        const SettingOverride& o = overrides[i];
        // Only the last --set of a key counts.
        bool overridden_later = false;
        for (size_t j = i + 1; j < overrides.size(); j++)
            overridden_later |= overrides[j].key == o.key;
        if (overridden_later)
            continue;
        type_code type;
        requested.GetInfo(o.key.c_str(), &type);
        const std::string asked = value_to_text(requested, o.key, type, 0);
        type_code kept_type;
        if (accepted.GetInfo(o.key.c_str(), &kept_type) != B_OK) {
            lines.push_back(o.key + " " + asked + " was dropped by the module");
            continue;
        }
        const std::string kept = value_to_text(accepted, o.key, kept_type, 0);
        if (kept_type != type || kept != asked)
            lines.push_back(o.key + " " + asked + " was replaced by the module with " + kept);
    }
    return lines;
}
