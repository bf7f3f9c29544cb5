/*
 * Ends the program when Xlib reports a broken connection or a refused request. Both handlers build
 * a message and hand it to end(), which runs the last words first, then reports the error and
 * exits with status 1. The words are found through one pointer, set by the newest LastWords.
 */
#include "display/display_lost.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/diagnostics.h"

namespace {

// Set and cleared on the main thread, which alone talks to the display.
LastWords* living = nullptr;

std::string display_name(Display* d)
{
    const char* name = d != nullptr ? DisplayString(d) : nullptr;
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

[[noreturn]] void end(const std::string& message)
{
    LastWords::say();
    report_error(message);
    std::fflush(stderr);
    std::exit(1);
}

int connection_broken(Display* d) { end("the X server of the display " + display_name(d) + " hung up"); }

int request_refused(Display* d, XErrorEvent* e)
{
    char text[256] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    end("the X server of the display " + display_name(d) + " refused a request: " + text + " (request "
        + std::to_string(e->request_code) + "." + std::to_string(e->minor_code) + ", resource " + hex(e->resourceid)
        + ")");
}

} // namespace

void report_x_failures()
{
    XSetIOErrorHandler(connection_broken);
    XSetErrorHandler(request_refused);
}

LastWords::LastWords(std::function<void()> words) : fWords(std::move(words)) { living = this; }

LastWords::~LastWords()
{
    // A newer LastWords may have taken the place, and then it stays registered.
    if (living == this)
        living = nullptr;
}

void LastWords::say()
{
    LastWords* words = living;
    // Cleared before the call: if the words themselves meet an X error and come back here through
    // end(), they are not run again.
    living = nullptr;
    if (words == nullptr)
        return;
    try {
        words->fWords();
    } catch (const std::exception& e) {
        report_error(e.what());
    }
}
