#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <ScreenSaver.h>

#include "configure/config_window.h"
#include "emulation/display.h"
#include "settings/settings_store.h"

class AddOn;

// One settings session, as the platform's preferences run one: a single
// saver made from the stored settings shows its panel (StartConfig) and its
// preview (StartSaver, through the view only) in one window. The panel
// writes into the saver's settings, so the preview restarts on the frame
// after a change.
//
// Everything runs on the caller's thread: the window's messages, the panel's
// among them, are handled in tick() before the preview's frame is drawn.
class ConfigSession {
public:
    // Throws InputError when the add-on makes no saver.
    ConfigSession(const AddOn& addon, std::filesystem::path settings_path);
    // Without close(): the saver stops and goes without storing anything.
    ~ConfigSession();

    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    ConfigWindow& window() { return *fWindow; }
    // The window's views draw into `display` from now on.
    void show(emulation::Display& display);

    // One tick of the host: the messages posted to the window are handled,
    // what they invalidated is drawn, and the preview draws its next frame.
    void tick();
    int32 frames_drawn() const { return fFrame; }
    // The saver's tick, set as it started.
    bigtime_t tick_size() const { return fSaver->TickSize(); }

    // Done, Esc or the close button was used.
    bool close_requested() const { return fWindow && fWindow->close_requested(); }
    // SaveState, and the keys whose values the panel changed stored
    // atomically through the settings store, under its lock, unless the stored file was unreadable and the user did not
    // choose to replace it; then StopConfig, StopSaver, the window with the
    // panel deleted, then the saver. Returns a line for the user saying what
    // became of the settings. Throws std::runtime_error when storing fails;
    // the session then ends as the destructor ends it.
    std::string close();

private:
    void end();

    const AddOn& fAddOn;
    std::filesystem::path fPath;
    StoredSettings fStored;
    std::unique_ptr<BScreenSaver> fSaver;
    BMessage fOpened; // the saver's state before the panel changed anything
    std::unique_ptr<ConfigWindow> fWindow;
    int32 fFrame = 0;
};
