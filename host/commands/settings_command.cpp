#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <filesystem>

#include "addon/addon_loader.h"
#include "commands/commands.h"
#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "settings/message_text.h"
#include "commands/setting_overrides.h"
#include "settings/settings_store.h"

namespace {

// The listing is what the command is for: losing it (a full disk, a closed
// standard output) is a failure.
void print_settings(const std::filesystem::path& path, const char* status, const BMessage& state)
{
    const std::string text = "# " + path.string() + status + "\n" + message_to_text(state);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write the settings to standard output: ")
            + std::strerror(errno));
}

int show(const AddOn& addon, const std::filesystem::path& path)
{
    const StoredSettings stored = load_settings(path);
    if (stored.problem)
        warn(*stored.problem + "; showing the module's defaults");
    const char* status = stored.problem ? " (unusable: the module's defaults)"
        : stored.found                  ? ""
                                        : " (none stored: the module's defaults)";
    print_settings(path, status, module_state(addon, stored.message));
    return 0;
}

// Stores what the module makes of the stored settings with the changes, so
// that the file never holds a value the module would refuse.
int change(const AddOn& addon, const std::filesystem::path& path, const std::vector<std::string>& sets)
{
    const StoredSettings stored = load_settings(path);
    if (stored.problem)
        throw InputError(*stored.problem + "; mend the file or remove it with 'moteswarm settings --reset'");
    std::vector<SettingOverride> overrides;
    for (const std::string& set : sets)
        overrides.push_back(parse_override(set));
    const BMessage requested = apply_overrides(stored.message, module_state(addon, stored.message), overrides);
    const BMessage accepted = module_state(addon, requested);
    store_settings(path, accepted, std::filesystem::path(addon.path()).filename().string());
    for (const std::string& line : replaced_overrides(requested, accepted, overrides))
        note(line);
    print_settings(path, "", accepted);
    return 0;
}

int reset(const std::filesystem::path& path)
{
    if (remove_settings(path))
        std::printf("removed %s\n", path.c_str());
    else
        std::printf("no settings stored at %s\n", path.c_str());
    return 0;
}

} // namespace

int run_settings(const SettingsRequest& request)
{
    const std::string addon_path = request.addon_path.empty() ? default_addon_path() : request.addon_path;
    const std::filesystem::path path = request.settings_file.empty()
        ? settings_path_for(addon_path) : std::filesystem::path(request.settings_file);
    if (request.reset)
        return reset(path);
    const AddOn addon(addon_path);
    return request.sets.empty() ? show(addon, path) : change(addon, path, request.sets);
}
