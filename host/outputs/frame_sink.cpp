#include "outputs/frame_sink.h"

void FrameSink::begin(const emulation::SoftScreen&, bigtime_t) {}
void FrameSink::frame(const emulation::SoftScreen&, int32) {}
void FrameSink::end(const emulation::SoftScreen&) {}

void SinkList::begin(const emulation::SoftScreen& screen, bigtime_t tick)
{
    for (auto& sink : fSinks)
        sink->begin(screen, tick);
}

void SinkList::frame(const emulation::SoftScreen& screen, int32 number)
{
    for (auto& sink : fSinks)
        sink->frame(screen, number);
}

void SinkList::end(const emulation::SoftScreen& screen)
{
    for (auto& sink : fSinks)
        sink->end(screen);
}
