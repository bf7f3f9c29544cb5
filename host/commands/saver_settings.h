#pragma once

#include <string>
#include <vector>

#include <Message.h>

class AddOn;

// The settings a saver starts with: those stored for `addon` (or read from
// `settings_file` when given), with each --set in `sets` applied as the module
// accepts it. A stored file that cannot be read is warned about and the
// module's defaults used; an override the module replaces is noted.
BMessage settings_for_run(const AddOn& addon, const std::vector<std::string>& sets,
    const std::string& settings_file);
