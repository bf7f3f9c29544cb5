/*
 * Builds the message a saver starts with from the settings file and the --set texts. Problems with
 * the stored file become warnings, while a malformed --set throws out of parse_override or
 * apply_overrides and ends the call.
 */
#include "commands/saver_settings.h"

#include <filesystem>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "commands/setting_overrides.h"
#include "settings/settings_store.h"

BMessage settings_for_run(const AddOn& addon, const std::vector<std::string>& sets, const std::string& settings_file)
{
    const std::filesystem::path path = settings_file.empty() ? settings_path_for(addon.path())
                                                             : std::filesystem::path(settings_file);
    const StoredSettings stored = load_settings(path, addon.path(), [&addon] { return module_state(addon); });
    if (stored.problem)
        warn(*stored.problem + "; going on with the saver's defaults");
    for (const std::string& warning : stored.warnings)
        warn(warning + "; the saver uses its default");
    // With nothing stored and nothing set, there is no value the saver could refuse, so the check
    // below is skipped.
    if (sets.empty() && !stored.found)
        return stored.message;

    std::vector<SettingOverride> overrides;
    for (const std::string& set : sets)
        overrides.push_back(parse_override(set));
    const BMessage message = overrides.empty()
        ? stored.message
        : apply_overrides(stored.message, module_state(addon), overrides, addon.path());
    // This covers stored keys as well as set ones. The returned message still holds the values as
    // asked; the saver makes its own replacements when it starts.
    for (const Replacement& r : replaced_values(message, module_state(addon, message), keys_of(message)))
        warn(refusal_text(addon.path(), r));
    return message;
}
