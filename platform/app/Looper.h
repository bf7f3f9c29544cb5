#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <Handler.h>
#include <Locker.h>
#include <Message.h>

// A message queue with a thread of its own that hands each message to its
// target handler.
class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr);
    ~BLooper() override;

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);

    // Copies the message; a null handler means the looper itself.
    status_t PostMessage(const BMessage* message, BHandler* handler = nullptr);
    status_t PostMessage(uint32 command);

    virtual void DispatchMessage(BMessage* message, BHandler* handler);

    thread_id Run();
    // Handles what is queued, then stops the thread. Does not delete the looper.
    void Quit();
    bool IsRunning() const { return fThread.joinable(); }
    bool IsLooperThread() const { return std::this_thread::get_id() == fThread.get_id(); }

    bool Lock() { return fLocker.Lock(); }
    void Unlock() { fLocker.Unlock(); }

    // Dispatches queued messages on the calling thread; for loopers that are
    // not running.
    int32 DispatchPending();

private:
    struct Envelope {
        std::unique_ptr<BMessage> message;
        BHandler* handler;
    };

    void loop();
    bool next(Envelope& out, bool wait);

    BLocker fLocker;
    std::vector<BHandler*> fHandlers;
    std::mutex fQueueMutex;
    std::condition_variable fQueueReady;
    std::deque<Envelope> fQueue;
    bool fQuitting = false;
    std::thread fThread;
};
