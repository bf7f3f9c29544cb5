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
// saver made from the stored settings shows its panel and its preview in one
// window, started, drawn and stopped by a SaverRunner on the window's two
// views. The panel writes into the saver's settings, so the preview restarts
// on the frame after a change.
//
// Everything runs on the caller's thread: the window's messages, the panel's
// among them, are handled as the live run takes its events, before the
// preview's frame is drawn.
class ConfigSession {
public:
    // Throws InputError when the add-on makes no saver.
    ConfigSession(const AddOn& addon, std::filesystem::path settings_path);
    // Without close(): the window and the saver go without storing anything.
    ~ConfigSession();

    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    ConfigWindow& window() { return *fWindow; }
    BScreenSaver& saver() { return *fSaver; }
    // The window's views draw into `display` from now on.
    void show(emulation::Display& display);

    // Done, Esc or the close button was used.
    bool close_requested() const { return fWindow && fWindow->close_requested(); }
    // Once the runner has stopped the saver: SaveState, then the window with
    // the panel deleted, then the saver; the host's window can go after it.
    void finish();
    // After finish(): the keys whose values the panel changed stored
    // atomically through the settings store, under its lock, unless the
    // stored file was unreadable and the user did not choose to replace it.
    // Returns a line for the user saying what became of the settings. Throws
    // std::runtime_error when storing fails, and StopRequested when a stop
    // signal ends the wait for another writer.
    std::string store();
    // finish() and store().
    std::string close();
    // What close() stores, leaving the window and the saver as they are:
    // for a program that ends at once, its display gone.
    std::string store_now();

private:
    void take_choice();
    void end();

    const AddOn& fAddOn;
    std::filesystem::path fPath;
    StoredSettings fStored;
    std::unique_ptr<BScreenSaver> fSaver;
    BMessage fOpened; // the saver's state before the panel changed anything
    BMessage fChosen; // and once the window closed
    bool fReplace = false;
    std::unique_ptr<ConfigWindow> fWindow;
};
