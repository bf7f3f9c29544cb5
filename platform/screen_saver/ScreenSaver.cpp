/*
 * Supplies default behaviour for a screen saver, so that a derived one need define only the hooks
 * it uses. Most defaults do nothing, while InitCheck and StartSaver report success. Only SetLoop
 * keeps any state.
 */
#include "ScreenSaver.h"

BScreenSaver::BScreenSaver(BMessage*, image_id) {}

BScreenSaver::~BScreenSaver() = default;

status_t BScreenSaver::InitCheck() { return B_OK; }

status_t BScreenSaver::StartSaver(BView*, bool) { return B_OK; }

void BScreenSaver::StopSaver() {}

void BScreenSaver::Draw(BView*, int32) {}

void BScreenSaver::DirectConnected(direct_buffer_info*) {}

void BScreenSaver::DirectDraw(int32) {}

void BScreenSaver::StartConfig(BView*) {}

void BScreenSaver::StopConfig() {}

void BScreenSaver::SupplyInfo(BMessage*) const {}

void BScreenSaver::ModulesChanged(const BMessage*) {}

// Reports failure by default, so a saver with settings to keep must override this and return B_OK.
status_t BScreenSaver::SaveState(BMessage*) const { return B_ERROR; }

// Both counts are stored as given, with no range check.
void BScreenSaver::SetLoop(int32 onCount, int32 offCount)
{
    fLoopOnCount = onCount;
    fLoopOffCount = offCount;
}

void BScreenSaver::_ReservedScreenSaver1() {}
void BScreenSaver::_ReservedScreenSaver2() {}
void BScreenSaver::_ReservedScreenSaver3() {}
void BScreenSaver::_ReservedScreenSaver4() {}
void BScreenSaver::_ReservedScreenSaver5() {}
void BScreenSaver::_ReservedScreenSaver6() {}
void BScreenSaver::_ReservedScreenSaver7() {}
void BScreenSaver::_ReservedScreenSaver8() {}
