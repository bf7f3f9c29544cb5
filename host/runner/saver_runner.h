#pragma once

#include <functional>
#include <optional>

#include <ScreenSaver.h>
#include <View.h>

#include "emulation/soft_screen.h"

class FrameSink;

struct ScreenLayout {
    int32 width;
    int32 height;
    color_space format;
    int32 bytes_per_row; // 0: rows of exactly width pixels
};

enum class FrameBufferAccess { direct, view_only };

// Plays the screen-saver host for one saver: owns the screen and the view that
// covers it, and makes the host's calls in the host's order. Draw runs on the
// caller's thread; DirectConnected always on another, finished before the
// call returns.
class SaverRunner {
public:
    SaverRunner(BScreenSaver& saver, const ScreenLayout& layout);
    ~SaverRunner();

    SaverRunner(const SaverRunner&) = delete;
    SaverRunner& operator=(const SaverRunner&) = delete;

    // StartSaver; then srand(seed) when given, overriding the saver's own
    // seeding; then, with direct access, DirectConnected(B_DIRECT_START).
    // Throws InputError when StartSaver reports an error.
    void start(std::optional<unsigned> seed, FrameBufferAccess access);
    void draw(int32 frame);
    // DirectConnected(B_DIRECT_STOP), the frame buffer moved to new memory
    // holding the same pixels, DirectConnected(B_DIRECT_START).
    void move_frame_buffer();
    void stop();

    const emulation::SoftScreen& screen() const { return fScreen; }
    bigtime_t tick() const { return fSaver.TickSize(); }

private:
    void connect(direct_buffer_state state);

    BScreenSaver& fSaver;
    emulation::SoftScreen fScreen;
    BView fView;
    bool fDirect = false;
};

struct HeadlessPlan {
    int32 frames;
    std::optional<unsigned> seed;
    FrameBufferAccess access;
    int32 move_every; // 0: never move the frame buffer
};

// Runs the saver from start to stop as fast as the machine allows, with no
// display: the retrace wait returns at once. After each frame `progress` may
// end the run early by returning false: the saver is then stopped, the sink
// never sees end(), and run_headless returns false.
bool run_headless(SaverRunner& runner, const HeadlessPlan& plan, FrameSink& sink,
    const std::function<bool(int32 frames_done)>& progress);
