// The xdg-shell protocol's interfaces for the test compositor, made from the
// protocol's XML as the build goes, compiled as C++ as the host's are
// (host/wayland/xdg_shell_protocol.cpp).
#include "xdg-shell-server-protocol.h"

#pragma GCC diagnostic ignored "-Wattributes"
// NOLINTNEXTLINE(bugprone-suspicious-include): the generated code is compiled once, here.
#include "xdg-shell-protocol.c"
