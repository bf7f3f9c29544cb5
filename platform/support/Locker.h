#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "SupportDefs.h"

// A mutual-exclusion lock that the thread holding it may take again; each
// Lock() needs its Unlock().
class BLocker {
public:
    BLocker();
    explicit BLocker(const char* name);
    ~BLocker() = default;

    BLocker(const BLocker&) = delete;
    BLocker& operator=(const BLocker&) = delete;

    bool Lock();
    void Unlock();
    bool IsLocked() const; // by the calling thread
    int32 CountLocks() const;
    const char* Name() const { return fName; }

private:
    const char* fName;
    std::recursive_mutex fMutex;
    std::atomic<std::thread::id> fOwner;
    int32 fCount = 0;
};

// Holds a BLocker for the scope.
class BAutolock {
public:
    explicit BAutolock(BLocker& locker) : fLocker(locker), fLocked(locker.Lock()) {}
    ~BAutolock()
    {
        if (fLocked)
            fLocker.Unlock();
    }
    BAutolock(const BAutolock&) = delete;
    BAutolock& operator=(const BAutolock&) = delete;
    bool IsLocked() const { return fLocked; }

private:
    BLocker& fLocker;
    bool fLocked;
};
