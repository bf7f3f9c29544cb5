#pragma once

#include <memory>
#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"

// Where finished frames go. A sink only reads the frame buffer, after the
// saver has drawn.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Before the first frame; `tick` is the saver's tick in microseconds.
    virtual void begin(const emulation::FrameBuffer& screen, bigtime_t tick);
    // After each frame.
    virtual void frame(const emulation::FrameBuffer& screen, int32 number);
    // After the last frame.
    virtual void end(const emulation::FrameBuffer& screen);
};

// Hands every frame to each of its sinks in turn.
class SinkList : public FrameSink {
public:
    void add(std::unique_ptr<FrameSink> sink) { fSinks.push_back(std::move(sink)); }
    bool empty() const { return fSinks.empty(); }

    void begin(const emulation::FrameBuffer& screen, bigtime_t tick) override;
    void frame(const emulation::FrameBuffer& screen, int32 number) override;
    void end(const emulation::FrameBuffer& screen) override;

private:
    std::vector<std::unique_ptr<FrameSink>> fSinks;
};
