/*
 * Converts single setting values between a BMessage field and the text a person types or reads.
 * The table of type names also decides what storable_type accepts, and the switches in
 * value_to_text and add_value_from_text cover the same six types, so a new type has to be added in
 * all three places. Text is parsed before the message is touched, and a refusal comes back as
 * false with the field unchanged.
 */
#include "settings/setting_values.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

namespace {

struct TypeName {
    type_code type;
    const char* name;
};

constexpr TypeName type_names[] = {
    { B_INT32_TYPE, "int32" },
    { B_INT64_TYPE, "int64" },
    { B_FLOAT_TYPE, "float" },
    { B_DOUBLE_TYPE, "double" },
    { B_BOOL_TYPE, "bool" },
    { B_STRING_TYPE, "string" },
};

// Copies the bytes because `data` may not be aligned for T; the caller answers for there being
// enough of them.
template <typename T> T raw_value(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Shortest text that reads back to the same value: to_chars guarantees it.
template <typename T> std::string shortest(T value)
{
    char text[64];
    // to_chars writes no terminator, so the end comes from `ptr`. The overload for float matters:
    // 0.1f gives 0.1, where the same value widened to double would give 0.10000000149011612.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Asked only after ERANGE: a finite result was an underflow and is kept, an infinite one an
// overflow. The word inf sets no ERANGE and so never gets this far.
template <typename V> bool overflow_free(V value)
{
    if constexpr (std::is_floating_point_v<V>)
        return std::isfinite(value);
    else
        return false;
}

// The whole of `text` as a number, or nothing.
template <typename T, typename Parse> std::optional<T> parse_whole(const std::string& text, Parse parse)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    char* end;
    // Cleared first, since a successful parse leaves an older ERANGE in place.
    errno = 0;
    const auto value = parse(text.c_str(), &end);
    // Underflow also sets ERANGE, yet gives the nearest value, subnormal or
    // zero; only overflow has no value. Infinity written as such is a value.
    if (*end != '\0' || (errno == ERANGE && !overflow_free(value)))
        return std::nullopt;
    return static_cast<T>(value);
}

// The bounds are inclusive, so -2147483648 is still an int32 and -2147483649 is not.
std::optional<int64> parse_integer(const std::string& text, int64 low, int64 high)
{
    const auto value = parse_whole<int64>(text, [](const char* s, char** end) { return std::strtoll(s, end, 10); });
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

std::optional<bool> parse_bool(const std::string& text)
{
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

template <typename T> bool add_raw(BMessage& message, const std::string& name, type_code type, T value)
{
    return message.AddData(name.c_str(), type, &value, sizeof value) == B_OK;
}

} // namespace

std::string type_name(type_code type)
{
    for (const TypeName& t : type_names) {
        if (t.type == type)
            return t.name;
    }
    char code[11];
    std::snprintf(code, sizeof code, "0x%08" PRIx32, type);
    return code;
}

// write_settings_text skips fields for which this is false, so it must agree with the types that
// value_to_text can write.
bool storable_type(type_code type)
{
    for (const TypeName& t : type_names) {
        if (t.type == type)
            return true;
    }
    return false;
}

std::string value_to_text(const BMessage& message, const std::string& name, type_code type, int32 index)
{
    const void* data;
    ssize_t size;
    if (message.FindData(name.c_str(), type, index, &data, &size) != B_OK)
        return {};
    switch (type) {
    case B_INT32_TYPE: return std::to_string(raw_value<int32>(data));
    case B_INT64_TYPE: return std::to_string(raw_value<int64>(data));
    case B_FLOAT_TYPE: return shortest(raw_value<float>(data));
    case B_DOUBLE_TYPE: return shortest(raw_value<double>(data));
    case B_BOOL_TYPE: return raw_value<bool>(data) ? "true" : "false";
    case B_STRING_TYPE:
        // strnlen stops at the item's size, so data without a terminator is not read past its end.
        return std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size_t(size)));
    default: return {};
    }
}

bool add_value_from_text(BMessage& message, const std::string& name, type_code type, const std::string& text)
{
    switch (type) {
    case B_INT32_TYPE: {
        const auto v = parse_integer(text, INT32_MIN, INT32_MAX);
        return v && add_raw(message, name, type, static_cast<int32>(*v));
    }
    case B_INT64_TYPE: {
        const auto v = parse_integer(text, INT64_MIN, INT64_MAX);
        return v && add_raw(message, name, type, *v);
    }
    case B_FLOAT_TYPE: {
        // strtof rounds the decimal text straight to float; strtod and a cast would round twice.
        const auto v = parse_whole<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
        return v && add_raw(message, name, type, *v);
    }
    case B_DOUBLE_TYPE: {
        const auto v = parse_whole<double>(text, [](const char* s, char** end) { return std::strtod(s, end); });
        return v && add_raw(message, name, type, *v);
    }
    case B_BOOL_TYPE: {
        const auto v = parse_bool(text);
        return v && add_raw(message, name, type, *v);
    }
    case B_STRING_TYPE:
        // AddString takes a C string and would drop what follows a zero byte, so such text is
        // refused.
        return text.find('\0') == std::string::npos && message.AddString(name.c_str(), text.c_str()) == B_OK;
    default: return false;
    }
}
