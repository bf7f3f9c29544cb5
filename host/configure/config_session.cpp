#include "configure/config_session.h"

#include "addon/addon_loader.h"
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
    : fAddOn(addon), fPath(std::move(settings_path)), fStored(load_settings(fPath))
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
    const bool keep = fStored.problem && !fWindow->replace_chosen();
    if (!keep)
        store_settings(fPath, state, module_name(fAddOn));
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
