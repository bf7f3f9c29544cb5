#pragma once

#include <functional>
#include <stdexcept>

// The window system went while a window of the host's was open: the Wayland
// compositor hung up or ended the connection over a protocol error, or the
// X server did. Its text says which, and how.
struct DisplayLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Xlib ends the program when its connection breaks, and by default with
// its own words. Once this is called, a broken connection or an error the
// X server reports that no caller catches ends it with a `moteswarm:
// error:` line and status 1, after the last words that a LastWords holds.
void report_x_failures();

// While one lives, what must not be lost when the display goes and the
// program ends at once, as it does on X (configure's pending settings).
class LastWords {
public:
    explicit LastWords(std::function<void()> words);
    ~LastWords();

    LastWords(const LastWords&) = delete;
    LastWords& operator=(const LastWords&) = delete;

    // The words of the one that lives, once; nothing if none does.
    static void say();

private:
    std::function<void()> fWords;
};
