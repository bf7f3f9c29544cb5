#pragma once

#include <memory>
#include <optional>

#include <ScreenSaver.h>
#include <View.h>

#include "emulation/display.h"

enum class FrameBufferAccess { direct, view_only };

// Plays the screen-saver host for one saver on one display and makes the
// host's calls in the host's order: either on a view of its own that covers
// the display, or as the preview of a settings window, beside the saver's
// panel. Draw runs on the caller's thread; DirectConnected always on
// another, finished before the call returns. The program's hosts (files, a
// window, the settings window) and the tests drive their saver through one
// of these; the benchmarks call the render pass directly, to time it alone.
class SaverRunner {
public:
    explicit SaverRunner(emulation::Display& display);
    // For a settings window already shown on `display`: the saver's panel goes
    // into `panel_host` and its preview draws on `preview`. Both views are the
    // window's; the runner neither moves nor resizes them.
    SaverRunner(emulation::Display& display, BView& preview, BView& panel_host);
    ~SaverRunner();

    SaverRunner(const SaverRunner&) = delete;
    SaverRunner& operator=(const SaverRunner&) = delete;

    // StartConfig for a settings window; StartSaver; then srand(seed) when
    // given, overriding the saver's own seeding; then, with direct access,
    // DirectConnected(B_DIRECT_START). Throws InputError when StartSaver
    // reports an error, the panel stopped first. A preview takes the view only.
    void start(BScreenSaver& saver, std::optional<unsigned> seed, FrameBufferAccess access);
    void draw(int32 frame);
    // StopConfig for a settings window, then StopSaver.
    void stop();

    // Before the display's pixels go away: DirectConnected(B_DIRECT_STOP)
    // when the saver draws directly.
    void pixels_leaving();
    // Once the display holds its new pixels: the runner's own view takes their
    // size (the saver's geometry follows on its next frame) and, with direct
    // access, DirectConnected(B_DIRECT_START) describes them.
    void pixels_arrived();
    // Moves the pixels to new memory holding the same bytes, as a display that
    // changes its frame buffer does; only with direct access.
    void move_frame_buffer();

    // Hands `info` to the saver from the display's own thread.
    void connect(direct_buffer_info info);

    emulation::Display& display() const { return fDisplay; }
    const emulation::FrameBuffer& pixels() const { return fDisplay.Pixels(); }
    BView& view() { return *fView; }
    bigtime_t tick() const { return fSaver->TickSize(); }
    bool draws_directly() const { return fConnected; }

private:
    emulation::Display& fDisplay;
    std::unique_ptr<BView> fOwnView; // null for a preview
    BView* fView;
    BView* fPanelHost = nullptr;
    BScreenSaver* fSaver = nullptr;
    FrameBufferAccess fAccess = FrameBufferAccess::view_only;
    bool fConnected = false;
};
