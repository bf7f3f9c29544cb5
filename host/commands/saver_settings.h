#pragma once

#include <string>
#include <vector>

#include <Message.h>

class AddOn;

// The settings a saver starts with: those stored for `addon` (or read from
// `settings_file` when given), with each --set in `sets` applied. A stored
// file that cannot be read is warned about and the saver's defaults used. A
// value the saver refuses, stored or set, is replaced by its default, and a
// screen saver must still run: that is warned about, naming the key, the
// value and what the saver accepts.
BMessage settings_for_run(const AddOn& addon, const std::vector<std::string>& sets, const std::string& settings_file);
