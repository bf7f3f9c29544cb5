/*
 * Merges stored settings with command-line overrides into the message a saver starts from. With
 * overrides, the module is instantiated twice: first to learn its keys' types, then on the merged
 * message to see what it kept.
 */
#include "commands/run_settings.h"

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "settings/settings_store.h"

BMessage settings_for_run(const AddOn& addon, const std::string& settings_file,
    const std::vector<SettingOverride>& overrides)
{
    const std::filesystem::path path = settings_file.empty()
        ? settings_path_for(addon.path()) : std::filesystem::path(settings_file);
    const StoredSettings stored = load_settings(path);
    if (stored.problem)
        warn(*stored.problem + "; going on with the module's defaults");
    // Without overrides there is nothing to merge or check, so the module is not instantiated
    // here.
    if (overrides.empty())
        return stored.message;

    const BMessage message = apply_overrides(stored.message, module_state(addon, stored.message), overrides);
    for (const std::string& line : replaced_overrides(message, module_state(addon, message), overrides))
        note(line);
    return message;
}
