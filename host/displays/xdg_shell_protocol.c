/* The xdg-shell protocol's interfaces, which wayland-scanner makes from the
 * protocol's XML as the build goes (see host/CMakeLists.txt). Included here,
 * not listed as a source, so that the build's order rests on one target of
 * its own that makes them. */
#include "xdg-shell-protocol.c"
