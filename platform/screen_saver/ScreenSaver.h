#pragma once

#include <DirectWindow.h>
#include <Message.h>
#include <View.h>

// The base of every screen-saver module. The host creates one through the
// module's instantiate_screen_saver, starts it with a view, and calls Draw
// every TickSize() microseconds.
class BScreenSaver {
public:
    BScreenSaver(BMessage* archive, image_id thisImage);
    virtual ~BScreenSaver();

    virtual status_t InitCheck();

    virtual status_t StartSaver(BView* view, bool preview);
    virtual void StopSaver();

    virtual void Draw(BView* view, int32 frame);

    virtual void DirectConnected(direct_buffer_info* info);
    virtual void DirectDraw(int32 frame);

    virtual void StartConfig(BView* configView);
    virtual void StopConfig();

    virtual void SupplyInfo(BMessage* info) const;
    virtual void ModulesChanged(const BMessage* info);

    // Writes what the next instantiation gets back; the base stores nothing.
    virtual status_t SaveState(BMessage* into) const;

    void SetTickSize(bigtime_t tickSize) { fTickSize = tickSize; }
    bigtime_t TickSize() const { return fTickSize; }
    void SetLoop(int32 onCount, int32 offCount);
    int32 LoopOnCount() const { return fLoopOnCount; }
    int32 LoopOffCount() const { return fLoopOffCount; }

private:
    virtual void _ReservedScreenSaver1();
    virtual void _ReservedScreenSaver2();
    virtual void _ReservedScreenSaver3();
    virtual void _ReservedScreenSaver4();
    virtual void _ReservedScreenSaver5();
    virtual void _ReservedScreenSaver6();
    virtual void _ReservedScreenSaver7();
    virtual void _ReservedScreenSaver8();

    bigtime_t fTickSize = 50000;
    int32 fLoopOnCount = 0;
    int32 fLoopOffCount = 0;
    [[maybe_unused]] uint32 _reservedScreenSaver[6] = {};
};

// The module's factory, looked up by this name.
extern "C" {
typedef BScreenSaver* (*instantiate_screen_saver_func)(BMessage* message, image_id image);
}
