#pragma once

#include <memory>

#include "configure/config_window.h"
#include "emulation/window_host.h"
#include "runner/live_run.h"

// Where the settings window shows in a live run: a window of the host's, of
// the settings window's size. Each frame the input that came in is posted to
// the settings window, which then handles its messages (the panel's among
// them) and draws what they invalidated, before the preview's frame; the run
// ends once the window asks to close. A backend says only how input arrives
// and where the pixels go.
class ConfigOutput : public LiveOutput {
public:
    explicit ConfigOutput(ConfigWindow& window) : fWindow(window) {}

    bool handle_events(SaverRunner&) final
    {
        take_input();
        emulation::update(fWindow);
        return !fWindow.close_requested();
    }

protected:
    // Posts what came in to the settings window; a close button asks it to
    // quit.
    virtual void take_input() = 0;

    ConfigWindow& fWindow;
};
