/*
 * Keeps a message and a target, and delivers a copy of the message on request. With a looper,
 * given or found through the handler, the copy is queued there; otherwise the handler is called
 * directly. Handler and looper are not owned and must outlive their use here.
 */
#include "Invoker.h"

#include "Handler.h"
#include "Looper.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : fMessage(message)
{
    // Not through the table: a subclass is not built yet.
    BInvoker::SetTarget(handler, looper);
}

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* message)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the message and keep a
    // dangling pointer.
    if (message != fMessage.get())
        fMessage.reset(message);
    return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    fHandler = const_cast<BHandler*>(handler);
    fLooper = const_cast<BLooper*>(looper);
    // The target is kept even on a mismatch; a later Invoke then gets the same status from
    // PostMessage.
    if (fHandler != nullptr && fLooper != nullptr && fHandler->Looper() != fLooper)
        return B_MISMATCHED_VALUES;
    return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    if (looper != nullptr)
        *looper = fLooper ? fLooper : (fHandler ? fHandler->Looper() : nullptr);
    return fHandler;
}

status_t BInvoker::Invoke(BMessage* message)
{
    BMessage* source = message ? message : fMessage.get();
    if (source == nullptr)
        return B_BAD_VALUE;
    // Looked up at each call, so a handler that has since joined or changed loopers is still
    // reached.
    BLooper* looper = fLooper ? fLooper : (fHandler ? fHandler->Looper() : nullptr);
    if (looper != nullptr)
        return looper->PostMessage(source, fHandler);
    if (fHandler == nullptr)
        return B_BAD_VALUE;
    // A target outside any looper gets the message at once, on this thread.
    BMessage copy(*source);
    fHandler->MessageReceived(&copy);
    return B_OK;
}
