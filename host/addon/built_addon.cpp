/*
 * Hands out the digest string from the build's recorded header.
 */
#include "addon/built_addon.h"

#include "recorded_addon_digest.h"

const char* built_addon_digest() { return recorded_addon_digest; }
