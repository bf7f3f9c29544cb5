#pragma once

#include <memory>

#include <Message.h>

class BHandler;
class BLooper;

// Sends a message to a target when invoked. Owns its message.
class BInvoker {
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    virtual ~BInvoker();

    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage.get(); }
    uint32 Command() const { return fMessage ? fMessage->what : 0; }

    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    BHandler* Target(BLooper** looper = nullptr) const;

    // Sends a copy of `message`, or of the invoker's own message when null.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    std::unique_ptr<BMessage> fMessage;
    BHandler* fHandler = nullptr;
    BLooper* fLooper = nullptr;
};
