#pragma once

#include <optional>

// A window of another program that the hack draws on, watched through an X
// connection of its own: the screen-saver daemon or its settings dialog may
// resize it or destroy it at any moment.
class XWindowWatch {
public:
    // Opens $DISPLAY and finds `id`, or the root window when none. Throws
    // std::runtime_error when the display cannot be opened and InputError
    // when the window does not exist.
    explicit XWindowWatch(std::optional<unsigned long> id);
    ~XWindowWatch();

    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    unsigned long id() const { return fId; }
    int width() const { return fWidth; }
    int height() const { return fHeight; }

    // Reads what happened to the window; true while it is there. The size is
    // the one the last event gave.
    bool poll();
    // After a failure on the window: whether it is gone, once the server
    // has sent everything it had to say (a round trip).
    bool gone_now();
    // Whether the size changed since the last call.
    bool take_resize();
    // Whether a part of the window was uncovered since the last call.
    bool take_exposed();

private:
    void* fDisplay;
    unsigned long fId;
    int fWidth = 0;
    int fHeight = 0;
    bool fGone = false;
    bool fResized = false;
    bool fExposed = false;
};
