// The xdg-shell protocol's interfaces, which wayland-scanner makes from the
// protocol's XML as the build goes (see host/CMakeLists.txt). Included here,
// not listed as a source, so that the build's order rests on the one target
// of its own that makes them.
//
// The code is C, compiled here as C++: the header's declarations come first
// and give the interfaces C linkage, and GCC ignores the code's visibility
// attribute on what was declared before (the build hides every symbol
// anyway).
#include "xdg-shell-client-protocol.h"

#pragma GCC diagnostic ignored "-Wattributes"
// NOLINTNEXTLINE(bugprone-suspicious-include): the generated code is compiled once, here.
#include "xdg-shell-protocol.c"
