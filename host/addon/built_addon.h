#pragma once

// The digest of the add-on this build made (files/object_digest.h), which the
// build records once the add-on is linked. Kept apart from the loader, so
// that the host's code compiles before the add-on exists.
const char* built_addon_digest();
