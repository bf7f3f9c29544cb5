#include "parts/encoder_part.h"
#include "parts/part.h"
#include "parts/window_part.h"

// Defined only where a part is linked into the executable itself (the
// tests), which exports it to this shared object; the program defines none
// and loads the part's file.
extern "C" {
[[gnu::weak]] extern const PartHeader moteswarm_window_part;
[[gnu::weak]] extern const PartHeader moteswarm_encoders_part;
}

const WindowPart& window_part()
{
    static const auto& part = *static_cast<const WindowPart*>(
        part_entry("window", &moteswarm_window_part, sizeof(WindowPart)));
    return part;
}

const EncoderPart& encoder_part()
{
    static const auto& part = *static_cast<const EncoderPart*>(
        part_entry("encoders", &moteswarm_encoders_part, sizeof(EncoderPart)));
    return part;
}
