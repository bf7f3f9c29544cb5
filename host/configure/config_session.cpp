/*
 * Runs one settings session around a single saver, from loading its stored settings to merging the
 * changes back into the file. The constructor records the saver's state as fOpened, take_choice
 * records it again as fChosen, and store writes only the fields that differ between the two. The
 * choice has to be taken before end() deletes the window and the saver, which finish() sees to.
 */
#include "configure/config_session.h"

#include <cstring>
#include <stdexcept>

#include "addon/addon_loader.h"
#include "commands/setting_overrides.h"
#include "emulation/window_host.h"

namespace {

std::string module_name(const AddOn& addon) { return std::filesystem::path(addon.path()).filename().string(); }

bool same_field(const BMessage& a, const BMessage& b, const char* name)
{
    type_code type_a, type_b;
    int32 count_a, count_b;
    // A field missing from either message counts as different, so a key that is new in the later
    // state is treated as changed.
    if (a.GetInfo(name, &type_a, &count_a) != B_OK || b.GetInfo(name, &type_b, &count_b) != B_OK || type_a != type_b
        || count_a != count_b)
        return false;
    for (int32 i = 0; i < count_a; i++) {
        const void *data_a, *data_b;
        ssize_t size_a, size_b;
        if (a.FindData(name, type_a, i, &data_a, &size_a) != B_OK
            || b.FindData(name, type_b, i, &data_b, &size_b) != B_OK || size_a != size_b
            || std::memcmp(data_a, data_b, size_t(size_a)) != 0)
            return false;
    }
    return true;
}

// `stored` with each field that `now` changed from `before` taken from `now`.
BMessage with_changes(BMessage stored, const BMessage& before, const BMessage& now)
{
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; now.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        // If the saver had speed 5 at opening and still has 5, while another writer stored 9, the
        // 9 stays.
        if (same_field(before, now, name))
            continue;
        // All old elements go before the new ones are added, so an array that became shorter
        // leaves no leftovers.
        stored.RemoveName(name);
        for (int32 j = 0; j < count; j++) {
            const void* data;
            ssize_t size;
            if (now.FindData(name, type, j, &data, &size) == B_OK)
                stored.AddData(name, type, data, size);
        }
    }
    return stored;
}

std::optional<std::string> warning_line(const StoredSettings& stored)
{
    if (!stored.problem)
        return std::nullopt;
    return "Unreadable settings (" + *stored.problem + "): shown with the module's defaults, "
        + "the file is kept as it is.";
}

} // namespace

ConfigSession::ConfigSession(const AddOn& addon, std::filesystem::path settings_path)
    : fAddOn(addon), fPath(std::move(settings_path)),
      fStored(load_settings(fPath, addon.path(), [&addon] { return module_state(addon); }))
{
    BMessage settings = fStored.message;
    fSaver = addon.instantiate(&settings);
    // The baseline is the saver's own state, not the file's: if the file says 1000 and the saver
    // turns it into 512, an untouched 512 is no change and the file keeps 1000.
    fSaver->SaveState(&fOpened);
    fWindow = std::make_unique<ConfigWindow>(module_name(addon), warning_line(fStored));
}

ConfigSession::~ConfigSession() { end(); }

void ConfigSession::show(emulation::Display& display) { emulation::show(*fWindow, &display); }

void ConfigSession::take_choice()
{
    fSaver->SaveState(&fChosen);
    fReplace = fWindow->replace_chosen();
}

void ConfigSession::finish()
{
    // A null fSaver means the session has already ended, so a second call keeps the choice taken
    // by the first.
    if (!fSaver)
        return;
    take_choice();
    end();
}

std::string ConfigSession::store_now()
{
    // After finish() the saver is gone and the choice already taken is stored.
    if (fSaver)
        take_choice();
    return store();
}

std::string ConfigSession::store()
{
    // This tests the file as it was at opening; the update below tests it again as it is by then.
    const bool keep = fStored.problem && !fReplace;
    if (keep)
        return "kept " + fPath.string() + " as it was; the settings chosen were not stored";
    // The saver's own state gives the types; keys it does not save stay.
    // Only what the panel changed is stored, so that a change another writer
    // stored while the window was open is kept; a file that could not be read
    // is replaced whole.
    update_settings(fPath, fAddOn.path(), fChosen, [&](const StoredSettings& now) {
        // The file may have become unreadable while the window was open, when no box was there to
        // tick.
        if (now.problem && !fReplace)
            throw std::runtime_error(*now.problem + "; the settings chosen were not stored");
        return now.problem ? fChosen : with_changes(now.message, fOpened, fChosen);
    });
    return "stored the settings in " + fPath.string();
}

std::string ConfigSession::close()
{
    finish();
    return store();
}

void ConfigSession::end()
{
    if (!fSaver)
        return;
    // The panel holds the addresses of the saver's settings: it goes first.
    emulation::show(*fWindow, nullptr);
    fWindow.reset();
    fSaver.reset();
}
