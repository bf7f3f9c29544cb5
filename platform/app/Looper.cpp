/*
 * Runs a queue of messages for a set of handlers. PostMessage copies a message into the queue from
 * any thread; it is taken out either by the looper's own thread after Run, or by whoever calls
 * DispatchPending. The queue has its own mutex, separate from the lock held while a handler runs,
 * so a handler can post further messages.
 */
#include "Looper.h"

#include <algorithm>

// The looper is its own first handler, which lets PostMessage fall back on it when no handler is
// given.
BLooper::BLooper(const char* name) : BHandler(name) { AddHandler(this); }

BLooper::~BLooper()
{
    Quit();
    // The looper itself is in this list, so its BHandler destructor finds no looper and does not
    // call back into a destroyed one.
    for (BHandler* handler : fHandlers)
        handler->fLooper = nullptr;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->fLooper == this)
        return;
    // A handler belongs to one looper at a time.
    if (handler->fLooper != nullptr)
        handler->fLooper->RemoveHandler(handler);
    handler->fLooper = this;
    fHandlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->fLooper = nullptr;
    std::lock_guard lock(fQueueMutex);
    for (Envelope& envelope : fQueue) {
        // The message stays queued, but without a handler it is taken out and not dispatched.
        if (envelope.handler == handler)
            envelope.handler = nullptr;
    }
    return true;
}

status_t BLooper::PostMessage(const BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (handler == nullptr)
        handler = this;
    if (handler->Looper() != this)
        return B_MISMATCHED_VALUES;
    {
        std::lock_guard lock(fQueueMutex);
        fQueue.push_back(Envelope { std::make_unique<BMessage>(*message), handler });
    }
    fQueueReady.notify_one();
    return B_OK;
}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler) { handler->MessageReceived(message); }

bool BLooper::next(Envelope& out, bool wait)
{
    std::unique_lock lock(fQueueMutex);
    // Quitting ends the wait but not the work: messages still queued are returned first, and false
    // comes only once the queue is empty.
    if (wait)
        fQueueReady.wait(lock, [this] { return fQuitting || !fQueue.empty(); });
    if (fQueue.empty())
        return false;
    out = std::move(fQueue.front());
    fQueue.pop_front();
    return true;
}

// Also handles messages posted while it runs, and counts those whose handler has been removed.
int32 BLooper::DispatchPending()
{
    int32 count = 0;
    Envelope envelope;
    while (next(envelope, false)) {
        if (envelope.handler != nullptr) {
            BAutolock lock(fLocker);
            DispatchMessage(envelope.message.get(), envelope.handler);
        }
        count++;
    }
    return count;
}

void BLooper::loop()
{
    Envelope envelope;
    while (next(envelope, true)) {
        if (envelope.handler != nullptr) {
            BAutolock lock(fLocker);
            DispatchMessage(envelope.message.get(), envelope.handler);
        }
    }
}

thread_id BLooper::Run()
{
    if (!fThread.joinable()) {
        // Cleared before the thread starts, or a looper run again after Quit would stop as soon as
        // its queue was empty.
        fQuitting = false;
        fThread = std::thread([this] { loop(); });
    }
    return 1;
}

void BLooper::Quit()
{
    if (!fThread.joinable())
        return;
    {
        // Set under the mutex so that the change cannot fall between the waiting thread's check
        // and its sleep, where the notification would be lost.
        std::lock_guard lock(fQueueMutex);
        fQuitting = true;
    }
    fQueueReady.notify_one();
    // A thread cannot join itself, so a Quit from within a handler lets it go instead.
    if (IsLooperThread()) {
        fThread.detach();
        return;
    }
    fThread.join();
}
