/*
 * Keeps a handler's name and passes messages it does not handle along its chain of next handlers.
 */
#include "Handler.h"

#include "Looper.h"

BHandler::BHandler(const char* name) : fName(name ? name : ""), fHasName(name != nullptr) {}

BHandler::~BHandler()
{
    // Also clears this handler from messages still waiting in the looper's queue.
    if (fLooper != nullptr)
        fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr)
        fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
    fName = name ? name : "";
    fHasName = name != nullptr;
}

// Tells a handler without a name from one named "".
const char* BHandler::Name() const { return fHasName ? fName.c_str() : nullptr; }
