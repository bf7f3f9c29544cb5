/*
 * Gives sinks empty defaults, so that each overrides only the stages it needs, and lets SinkList
 * forward a stage in the order of adding; an exception keeps later sinks from being called.
 */
#include "outputs/frame_sink.h"

void FrameSink::begin(const emulation::FrameBuffer&, bigtime_t) {}
void FrameSink::frame(const emulation::FrameBuffer&, int32) {}
void FrameSink::end(const emulation::FrameBuffer&) {}

void SinkList::begin(const emulation::FrameBuffer& screen, bigtime_t tick)
{
    for (auto& sink : fSinks)
        sink->begin(screen, tick);
}

void SinkList::frame(const emulation::FrameBuffer& screen, int32 number)
{
    for (auto& sink : fSinks)
        sink->frame(screen, number);
}

void SinkList::end(const emulation::FrameBuffer& screen)
{
    for (auto& sink : fSinks)
        sink->end(screen);
}
