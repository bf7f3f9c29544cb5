// The xdg-shell protocol's interfaces, which wayland-scanner makes from the
// protocol's XML as the build goes (see host/CMakeLists.txt). Included here,
// not listed as a source, so that the build's order rests on the one target
// of its own that makes them.
// NOLINTNEXTLINE(bugprone-suspicious-include): the generated code is compiled once, here.
#include "xdg-shell-protocol.c"
