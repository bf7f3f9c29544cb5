/*
 * Finds, reads, updates and removes the settings of one add-on, whose table and default file both
 * take their name from the last component of its path. Text goes from the bounded file reader
 * through the settings document functions into a StoredSettings, where a read failure or a syntax
 * error becomes a problem instead of an exception. The two writing operations resolve the target,
 * lock it and then read it, so that what they write back derives from the latest text.
 */
#include "settings/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "settings/settings_document.h"
#include "settings/settings_files.h"

namespace {

constexpr const char* settings_dir_name = "moteswarm";
constexpr const char* settings_suffix = ".toml";
// The form before TOML: reported, not read (see the README).
constexpr const char* earlier_suffix = ".settings";

std::filesystem::path config_home()
{
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    // Without an absolute XDG_CONFIG_HOME, HOME decides, and if that is unset or empty, the user
    // database entry of the real user ID.
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        if (user == nullptr || user->pw_dir == nullptr)
            throw std::runtime_error("cannot find the home directory: set HOME or XDG_CONFIG_HOME");
        home = user->pw_dir;
    }
    return std::filesystem::path(home) / ".config";
}

std::string table_name(const std::string& addon_path) { return std::filesystem::path(addon_path).filename().string(); }

std::optional<std::string> earlier_form_notice(const std::filesystem::path& path)
{
    std::filesystem::path earlier = path;
    earlier.replace_extension(earlier_suffix);
    // With an error_code, a failed lookup does not throw but counts as no earlier file. For x.toml
    // the file looked for is x.settings; a path with another extension gets no notice.
    std::error_code error;
    if (path.extension() != settings_suffix || !std::filesystem::exists(earlier, error))
        return std::nullopt;
    return earlier.string()
        + " holds settings in the form of earlier versions, which is no longer read; "
          "store them again with 'moteswarm settings --set KEY=VALUE'";
}

StoredSettings parse_stored(const FileText& file, const std::filesystem::path& path, const std::string& addon_path,
    const std::function<BMessage()>& types)
{
    StoredSettings stored;
    stored.problem = file.problem;
    // A missing or empty file gives an empty result without a problem, and the text is not parsed.
    if (!file.found || file.problem || file.text.empty())
        return stored;
    try {
        // Just syntax errors are turned into a problem below; what `types` itself throws reaches
        // the caller. The message is still empty then, as nothing was assigned before the throw.
        ReadSettings read = read_settings_text(file.text, table_name(addon_path), types);
        stored.message = read.message;
        stored.found = read.has_table;
        for (const std::string& warning : read.warnings)
            stored.warnings.push_back(path.string() + ": " + warning);
    } catch (const SettingsSyntaxError& e) {
        stored.problem = path.string() + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": "
            + e.what();
    }
    return stored;
}

// What is written must be read back: no file larger than a reader takes.
void refuse_unreadable_size(const std::filesystem::path& path, const std::string& text)
{
    if (text.size() > max_settings_size)
        throw std::runtime_error("cannot store settings in " + path.string() + ": the file would be "
            + std::to_string(text.size()) + " bytes, larger than a settings file can be ("
            + std::to_string(max_settings_size / 1024) + " KiB); the stored file is kept");
}

void create_directory_of(const std::filesystem::path& path)
{
    // Made absolute first, because a bare name such as a.toml has an empty parent path, which
    // cannot be created.
    const std::filesystem::path dir = std::filesystem::absolute(path).parent_path();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());
}

} // namespace

std::filesystem::path settings_path_for(const std::string& addon_path)
{
    // With HOME=/home/u and no XDG_CONFIG_HOME, the add-on /x/Moteswarm gets
    // /home/u/.config/moteswarm/Moteswarm.toml.
    return config_home() / settings_dir_name / (table_name(addon_path) + settings_suffix);
}

StoredSettings load_settings(const std::filesystem::path& path, const std::string& addon_path,
    const std::function<BMessage()>& types)
{
    const FileText file = read_settings_file(path);
    StoredSettings stored = parse_stored(file, path, addon_path, types);
    if (!file.found && !file.problem) {
        if (const auto notice = earlier_form_notice(path))
            stored.warnings.push_back(*notice);
    }
    return stored;
}

void update_settings(const std::filesystem::path& path, const std::string& addon_path, const BMessage& types,
    const std::function<BMessage(const StoredSettings&)>& change)
{
    // The lock file is created beside the target, so the directory has to exist before the lock is
    // taken.
    create_directory_of(path);
    const std::filesystem::path target = write_target(path);
    const WriterLock lock(target);
    const FileText file = read_settings_file(target);
    const StoredSettings stored = parse_stored(file, path, addon_path, [&types] { return types; });
    // The lock is held while `change` runs. It must not update or remove settings in the same
    // file: that call would open the lock file anew and wait for this one without end.
    const BMessage message = change(stored);
    // A file that could not be used is replaced whole, as `change` chose.
    const std::string earlier = stored.problem ? std::string() : file.text;
    std::string text;
    try {
        text = write_settings_text(earlier, table_name(addon_path), message);
    } catch (const SettingsWriteError& e) {
        throw std::runtime_error("cannot store settings in " + path.string() + ": " + e.what());
    }
    // Comes before the replacement, so that a throw leaves the stored file untouched.
    refuse_unreadable_size(path, text);
    replace_file(target, text);
}

bool remove_settings(const std::filesystem::path& path, const std::string& addon_path)
{
    const std::filesystem::path target = write_target(path);
    // Tested before locking, so that a removal with nothing stored leaves no lock file behind.
    if (!std::filesystem::exists(target))
        return false;
    const WriterLock lock(target);
    const FileText file = read_settings_file(target);
    // Stays true for a file that cannot be read; with `rest` empty, that file is unlinked below.
    bool removed = true;
    std::string rest;
    if (!file.problem) {
        try {
            rest = remove_settings_text(file.text, table_name(addon_path), &removed);
        } catch (const SettingsSyntaxError&) {
            rest.clear();
        } catch (const SettingsWriteError& e) {
            throw std::runtime_error("cannot remove the settings from " + path.string() + ": " + e.what());
        }
    }
    if (!removed)
        return false;
    if (!rest.empty()) {
        refuse_unreadable_size(path, rest);
        replace_file(target, rest);
        return true;
    }
    // A file that has gone in the meantime counts as removed.
    if (unlink(target.c_str()) != 0 && errno != ENOENT)
        throw std::runtime_error("cannot remove " + path.string() + ": " + std::strerror(errno));
    return true;
}
