#pragma once

#include <string>
#include <vector>

#include <Message.h>

#include "commands/setting_overrides.h"

class AddOn;

// The settings a run starts the saver with: those in `settings_file` (empty:
// the stored ones), or the module's defaults where that file cannot be used,
// with `overrides` in place. Says on stderr which overrides the module did
// not take as asked.
BMessage settings_for_run(const AddOn& addon, const std::string& settings_file,
    const std::vector<SettingOverride>& overrides);
