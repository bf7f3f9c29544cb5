#include "configure/config_session.h"

#include <stdexcept>

#include "addon/addon_loader.h"
#include "commands/setting_overrides.h"
#include "emulation/window_host.h"

namespace {

std::string module_name(const AddOn& addon)
{
    return std::filesystem::path(addon.path()).filename().string();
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
    : fAddOn(addon),
      fPath(std::move(settings_path)),
      fStored(load_settings(fPath, addon.path(), [&addon] { return module_state(addon); }))
{
    BMessage settings = fStored.message;
    fSaver = addon.instantiate(&settings);
    fWindow = std::make_unique<ConfigWindow>(module_name(addon), warning_line(fStored));
    fSaver->StartConfig(fWindow->panel_host());
    fSaver->StartSaver(fWindow->preview(), true);
}

ConfigSession::~ConfigSession()
{
    end();
}

void ConfigSession::show(emulation::Display& display)
{
    emulation::show(*fWindow, &display);
}

void ConfigSession::tick()
{
    emulation::update(*fWindow);
    if (!close_requested())
        fSaver->Draw(fWindow->preview(), fFrame++);
}

std::string ConfigSession::close()
{
    BMessage state;
    fSaver->SaveState(&state);
    const bool replace = fWindow->replace_chosen();
    const bool keep = fStored.problem && !replace;
    if (!keep) {
        // The saver's own state gives the types; keys it does not save stay.
        update_settings(fPath, fAddOn.path(), state, [&](const StoredSettings& now) {
            if (now.problem && !replace)
                throw std::runtime_error(*now.problem + "; the settings chosen were not stored");
            return state;
        });
    }
    end();
    if (keep)
        return "kept " + fPath.string() + " as it was; the settings chosen were not stored";
    return "stored the settings in " + fPath.string();
}

void ConfigSession::end()
{
    if (!fSaver)
        return;
    fSaver->StopConfig();
    fSaver->StopSaver();
    // The panel holds the addresses of the saver's settings: it goes first.
    emulation::show(*fWindow, nullptr);
    fWindow.reset();
    fSaver.reset();
}
