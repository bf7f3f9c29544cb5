#include "Locker.h"

BLocker::BLocker() : BLocker("some BLocker") {}

BLocker::BLocker(const char* name) : fName(name) {}

bool BLocker::Lock()
{
    fMutex.lock();
    fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    fCount++;
    return true;
}

void BLocker::Unlock()
{
    // Unlocking a lock that this thread does not hold is a caller bug; ignore it
    // rather than corrupt the mutex.
    if (!IsLocked())
        return;
    if (--fCount == 0)
        fOwner.store(std::thread::id(), std::memory_order_relaxed);
    fMutex.unlock();
}

bool BLocker::IsLocked() const { return fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

int32 BLocker::CountLocks() const { return IsLocked() ? fCount : 0; }
