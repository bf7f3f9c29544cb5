// The interfaces of the Wayland protocols that a window's scale and title
// bar use, which wayland-scanner makes from their XML as the build goes (see
// host/CMakeLists.txt); compiled here as xdg_shell_protocol.cpp compiles
// xdg-shell's. Every header comes first, so that each interface the code
// names is declared with C linkage.
#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#pragma GCC diagnostic ignored "-Wattributes"
// NOLINTBEGIN(bugprone-suspicious-include): the generated code is compiled once, here.
#include "fractional-scale-v1-protocol.c"
#include "viewporter-protocol.c"
#include "xdg-decoration-unstable-v1-protocol.c"
// NOLINTEND(bugprone-suspicious-include)
