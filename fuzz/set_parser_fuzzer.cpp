// The --set parser on any text: KEY=VALUE split, and the value read as each
// type. A value that reads must print and read back to the same bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/input_error.h"
#include "commands/setting_overrides.h"
#include "settings/setting_values.h"

namespace {

constexpr type_code types[] = { B_INT32_TYPE, B_INT64_TYPE, B_FLOAT_TYPE, B_DOUBLE_TYPE, B_BOOL_TYPE, B_STRING_TYPE };

bool same_bits(const BMessage& a, const BMessage& b, const char* name, type_code type)
{
    const void* x;
    const void* y;
    ssize_t xs, ys;
    return a.FindData(name, type, 0, &x, &xs) == B_OK && b.FindData(name, type, 0, &y, &ys) == B_OK && xs == ys
        && std::memcmp(x, y, size_t(xs)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SettingOverride o;
    try {
        o = parse_override(text);
    } catch (const InputError&) {
        return 0;
    }
    if (o.key.empty() || o.key + "=" + o.value != text)
        std::abort();
    for (const type_code type : types) {
        BMessage message;
        if (!add_value_from_text(message, "v", type, o.value))
            continue;
        const std::string shown = value_to_text(message, "v", type, 0);
        BMessage back;
        if (!add_value_from_text(back, "v", type, shown) || !same_bits(message, back, "v", type)) {
            // NaN has many payloads and reads back as the one NaN.
            if (!((type == B_FLOAT_TYPE || type == B_DOUBLE_TYPE) && shown.find("nan") != std::string::npos))
                std::abort();
        }
    }
    return 0;
}
