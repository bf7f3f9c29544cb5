// A window part left from another release of the program.
#include "parts/part.h"
#include "parts/window_part.h"

namespace {

constexpr const char* moteswarm_version = "0.1";
const WindowPart stale_commands { nullptr, nullptr };

} // namespace

MOTESWARM_PART(window, stale_commands);
