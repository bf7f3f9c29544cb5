#pragma once

#include <string>

#include <SupportDefs.h>

class BLooper;
class BMessage;

// Receives messages. What a handler does not understand goes on to its next
// handler, if it has one.
class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper; }
    void SetName(const char* name);
    const char* Name() const;
    void SetNextHandler(BHandler* handler) { fNextHandler = handler; }
    BHandler* NextHandler() const { return fNextHandler; }

private:
    friend class BLooper;

    std::string fName;
    bool fHasName;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
};
