/*
 * Shows, changes or removes a saver's stored settings, with run_settings choosing the action.
 * Showing prints the state the saver reaches from the stored message, not the raw file. Changing
 * runs the saver on the requested message inside the update_settings callback, and either throws,
 * listing the refused values, or hands back the state to store. Both then print through
 * print_settings, where a failed write is an error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "addon/addon_loader.h"
#include "cli/diagnostics.h"
#include "cli/input_error.h"
#include "commands/commands.h"
#include "commands/setting_overrides.h"
#include "settings/settings_document.h"
#include "settings/settings_store.h"

namespace {

// The listing is what the command is for: losing it (a full disk, a closed
// standard output) is a failure.
void print_settings(const AddOn& addon, const std::filesystem::path& path, const char* status, const BMessage& state)
{
    const std::string table = std::filesystem::path(addon.path()).filename().string();
    const std::string text = "# " + path.string() + status + "\n" + write_settings_text("", table, state);
    // Cleared so that the error text does not report a failure left over from an earlier call.
    errno = 0;
    // fwrite may only fill the buffer, so a full disk can show up as late as the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write the settings to standard output: ") + std::strerror(errno));
}

// Says what the saver will not use of what is stored.
void warn_about_stored(const AddOn& addon, const StoredSettings& stored, const BMessage& state,
    const std::filesystem::path& path)
{
    // These warnings come from loading the file; the loop after them reports values that loaded
    // but that the saver then changed or dropped.
    for (const std::string& warning : stored.warnings)
        warn(warning + "; the saver uses its default");
    for (const Replacement& r : replaced_values(stored.message, state, keys_of(stored.message)))
        warn(path.string() + ": " + refusal_text(addon.path(), r));
}

int show(const AddOn& addon, const std::filesystem::path& path)
{
    const StoredSettings stored = load_settings(path, addon.path(), [&addon] { return module_state(addon); });
    if (stored.problem)
        warn(*stored.problem + "; showing the saver's defaults");
    // The saver is run on the stored message, so the listing also includes keys that the file
    // lacks but the saver saves.
    const BMessage state = module_state(addon, stored.message);
    warn_about_stored(addon, stored, state, path);
    const char* status = stored.problem ? " (unusable: the saver's defaults)"
        : stored.found                  ? ""
                                        : " (none stored: the saver's defaults)";
    print_settings(addon, path, status, state);
    return 0;
}

// Stores the change only when the saver takes every value as asked, so that
// what is stored is what was asked for.
int change(const AddOn& addon, const std::filesystem::path& path, const std::vector<std::string>& sets)
{
    // Every --set is parsed before the store is touched, so a malformed one ends the command
    // early.
    std::vector<SettingOverride> overrides;
    for (const std::string& set : sets)
        overrides.push_back(parse_override(set));
    // The listing that confirms the change has nowhere to go: store nothing
    // rather than store and report a failure.
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        throw std::runtime_error(
            std::string("cannot write the settings to standard output: ") + std::strerror(errno) + "; nothing stored");
    // The state of a saver started without settings supplies the known keys and their types,
    // whatever the file holds.
    const BMessage types = module_state(addon);
    // Declared outside the callback because the listing printed after the update needs it.
    BMessage accepted;
    update_settings(path, addon.path(), types, [&](const StoredSettings& stored) {
        if (stored.problem)
            throw InputError(*stored.problem + "; mend the file or remove it with 'moteswarm settings --reset'");
        // The overrides go onto the message passed to the callback, which is the content the
        // update works from.
        const BMessage requested = apply_overrides(stored.message, types, overrides, addon.path());
        accepted = module_state(addon, requested);
        std::string refused;
        // Only the keys named by --set can block the change. Refusals are gathered first, so one
        // error lists them all.
        for (const Replacement& r : replaced_values(requested, accepted, keys_of(overrides)))
            refused += "\n  " + refusal_text(addon.path(), r);
        if (!refused.empty())
            throw InputError("nothing stored, as the saver refuses" + refused);
        // Stored values the saver does not take are only warned about, since the user did not ask
        // for them now.
        warn_about_stored(addon, stored, module_state(addon, stored.message), path);
        // The whole state of the saver is returned, not just the changed keys, so its defaults for
        // other keys are included.
        return accepted;
    });
    print_settings(addon, path, "", accepted);
    return 0;
}

int reset(const std::filesystem::path& path, const std::string& addon_path)
{
    const bool removed = remove_settings(path, addon_path);
    const std::string text = (removed ? "removed the settings in " : "no settings stored in ") + path.string() + "\n";
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(errno));
    return 0;
}

} // namespace

int run_settings(const SettingsRequest& request)
{
    const std::string addon_path = request.addon_path.empty() ? default_addon_path() : request.addon_path;
    const std::filesystem::path path = request.settings_file.empty() ? settings_path_for(addon_path)
                                                                     : std::filesystem::path(request.settings_file);
    // Handled before the add-on is loaded, as removing settings needs only its path; a reset thus
    // works even with an add-on that fails to load.
    if (request.reset)
        return reset(path, addon_path);
    const AddOn addon(addon_path);
    return request.sets.empty() ? show(addon, path) : change(addon, path, request.sets);
}
