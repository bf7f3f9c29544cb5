#pragma once

struct RunRequest;
struct ConfigureRequest;

// The commands that open windows of the program's own, with SDL and
// Wayland: the part "window". Each returns the exit status; run ends the
// process by the stop signal that ended its run, if one did.
struct WindowPart {
    int (*run)(const RunRequest& request);
    int (*configure)(const ConfigureRequest& request);
};

// Loads the part the first time; throws InputError when it cannot.
const WindowPart& window_part();
