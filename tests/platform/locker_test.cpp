#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <Locker.h>

namespace {

// Long enough for a thread that is not blocked to get through Lock().
constexpr auto settle = std::chrono::milliseconds(50);

} // namespace

TEST(BLocker, TheHolderMayLockAgain)
{
    BLocker lock;
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.CountLocks(), 2);
    lock.Unlock();
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.CountLocks(), 1);
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.CountLocks(), 0);
    {
        BAutolock hold(lock);
        EXPECT_TRUE(hold.IsLocked());
        EXPECT_TRUE(lock.IsLocked());
    }
    EXPECT_FALSE(lock.IsLocked());
}

// Another thread gets the lock only after the holder's last Unlock. The waits
// can only let a broken lock slip through, never fail a working one.
TEST(BLocker, AnotherThreadWaitsForTheLastUnlock)
{
    BLocker lock;
    lock.Lock();
    lock.Lock();
    std::atomic<bool> acquired = false;
    std::atomic<bool> held_elsewhere = false;
    std::thread other([&] {
        held_elsewhere = lock.IsLocked();
        lock.Lock();
        acquired = true;
        lock.Unlock();
    });
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(acquired);
    lock.Unlock();
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(acquired) << "taken while the holder still had one lock";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_FALSE(held_elsewhere) << "IsLocked is true only for the holder";
}

TEST(BLocker, ExcludesOtherThreads)
{
    BLocker lock;
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    long counter = 0; // deliberately not atomic: only the lock protects it
    std::thread workers[threads];
    for (std::thread& t : workers) {
        t = std::thread([&] {
            for (int i = 0; i < rounds; i++) {
                lock.Lock();
                lock.Lock();
                const long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                lock.Unlock();
                lock.Unlock();
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(counter, long { threads } * rounds);
}
