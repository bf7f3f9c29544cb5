#pragma once

#include "configure/config_output.h"
#include "configure/config_window.h"
#include "emulation/display.h"

// The settings window on a display in memory, as configure lays it out:
// input comes only as the messages a test posts.
class MemoryConfigWindow : public ConfigOutput {
public:
    explicit MemoryConfigWindow(ConfigWindow& window)
        : ConfigOutput(window),
          fDisplay(int32(window.Bounds().Width()) + 1, int32(window.Bounds().Height()) + 1, B_RGB32)
    {
    }
    emulation::Display& display() override { return fDisplay; }
    void present() override {}

private:
    void take_input() override {}

    emulation::Display fDisplay;
};
