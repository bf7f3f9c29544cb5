#include "Control.h"

#include <chrono>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
      fLabel(label ? label : "")
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    fLabel = label ? label : "";
}

void BControl::SetValue(int32 value)
{
    fValue = value;
}

status_t BControl::Invoke(BMessage* message)
{
    BMessage* source = message ? message : Message();
    if (source == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    copy.AddInt64("when", std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    copy.AddInt32("be:value", fValue);
    return BInvoker::Invoke(&copy);
}
