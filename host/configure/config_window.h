#pragma once

#include <optional>
#include <string>

#include <Button.h>
#include <CheckBox.h>
#include <StringView.h>
#include <Window.h>

// The settings window: a 4:3 preview of the saver on the left, the module's
// own panel on the right, the host's "Done" button below the panel. When the
// stored settings could not be read, a line below says so, with a box to
// tick for replacing them on closing.
class ConfigWindow : public BWindow {
public:
    ConfigWindow(const std::string& module_name, const std::optional<std::string>& problem);

    // The view the saver draws its preview on, through the view only.
    BView* preview() const { return fPreview; }
    // The view the module's panel goes into.
    BView* panel_host() const { return fPanelHost; }

    // Done, Esc or the window's close button.
    bool close_requested() const { return fCloseRequested; }
    void request_close() { fCloseRequested = true; }
    // Whether the user chose to write over an unreadable settings file.
    bool replace_chosen() const;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    bool QuitRequested() override;

private:
    BView* fPreview;
    BView* fPanelHost;
    BButton* fDone;
    BStringView* fWarning = nullptr;
    BCheckBox* fReplace = nullptr;
    bool fCloseRequested = false;
};
