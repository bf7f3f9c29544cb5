#include "settings/settings_document.h"

// Header-only, so that this file holds the whole parser: the fuzzers then see
// into it. Floats through to_chars, which writes the shortest text that
// reads back to the same bits.
#define TOML_HEADER_ONLY 1
#define TOML_FLOAT_CHARCONV 1
#define TOML_ENABLE_WINDOWS_COMPAT 0
// toml++ 3.3 asserts things of malformed text (a key starting "[!") that its
// parser then reports as the syntax error it is; and where NDEBUG is set, it
// hands such assertions to the optimiser as facts. Neither is safe on a
// user's file: its assertions are off, and NDEBUG is kept from it.
#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>

#include "settings/setting_values.h"
#include "settings/toml_guard.h"

namespace {

// The doubles from here on round to an infinite float: the largest float
// plus half its last place.
constexpr double float_overflow = 0x1.ffffffp127;

toml::table parse(std::string_view text)
{
    if (const auto unsafe = unsafe_character(text))
        throw SettingsSyntaxError(unsafe->what, unsafe->line, unsafe->column);
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& e) {
        throw SettingsSyntaxError(std::string(e.description()), int(e.source().begin.line),
            int(e.source().begin.column));
    }
}

// The add-on's table, or null when there is none.
toml::table* addon_table(toml::table& document, const std::string& addon)
{
    toml::node* node = document.get(addon);
    if (node == nullptr)
        return nullptr;
    if (!node->is_table())
        throw SettingsSyntaxError("'" + addon + "' is not a table", int(node->source().begin.line),
            int(node->source().begin.column));
    return node->as_table();
}

std::string shown(const toml::node& node)
{
    std::ostringstream text;
    node.visit([&text](const auto& n) { text << toml::toml_formatter(n); });
    return text.str();
}

// The float as the double whose shortest text is the float's own, so that
// the file shows "0.1" and not the float's exact binary value.
double float_as_written(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = 0;
    std::from_chars(text, end, wide);
    return float(wide) == value || std::isnan(value) ? wide : double(value);
}

// One TOML value as a field of `type`; false when it is not one.
bool add_value(BMessage& message, const char* name, type_code type, const toml::node& node)
{
    switch (type) {
    case B_INT32_TYPE: {
        const auto v = node.value_exact<int64_t>();
        return v && *v >= INT32_MIN && *v <= INT32_MAX && message.AddInt32(name, int32(*v)) == B_OK;
    }
    case B_INT64_TYPE: {
        const auto v = node.value_exact<int64_t>();
        return v && message.AddInt64(name, *v) == B_OK;
    }
    case B_FLOAT_TYPE: {
        const std::optional<double> v = node.is_integer() ? std::optional<double>(double(*node.value<int64_t>()))
                                                          : node.value_exact<double>();
        if (!v || (std::isfinite(*v) && std::fabs(*v) >= float_overflow))
            return false;
        return message.AddFloat(name, float(*v)) == B_OK;
    }
    case B_DOUBLE_TYPE: {
        const std::optional<double> v = node.is_integer() ? std::optional<double>(double(*node.value<int64_t>()))
                                                          : node.value_exact<double>();
        return v && message.AddDouble(name, *v) == B_OK;
    }
    case B_BOOL_TYPE: {
        const auto v = node.value_exact<bool>();
        return v && message.AddBool(name, *v) == B_OK;
    }
    case B_STRING_TYPE: {
        const auto v = node.value_exact<std::string>();
        return v && v->find('\0') == std::string::npos && message.AddString(name, v->c_str()) == B_OK;
    }
    default:
        return false;
    }
}

// Every value of a key: an array holds several.
bool add_values(BMessage& message, const char* name, type_code type, const toml::node& node)
{
    const toml::array* array = node.as_array();
    if (array == nullptr)
        return add_value(message, name, type, node);
    for (const toml::node& element : *array) {
        if (!add_value(message, name, type, element)) {
            message.RemoveName(name);
            return false;
        }
    }
    return !array->empty();
}

template <typename T> T field_value(const BMessage& message, const char* name, type_code type, int32 index)
{
    const void* data;
    ssize_t size;
    T value {};
    if (message.FindData(name, type, index, &data, &size) == B_OK && size_t(size) >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename Insert>
void insert_value(const BMessage& message, const char* name, type_code type, int32 i, Insert insert)
{
    switch (type) {
    case B_INT32_TYPE: insert(int64_t(field_value<int32>(message, name, type, i))); break;
    case B_INT64_TYPE: insert(int64_t(field_value<int64>(message, name, type, i))); break;
    case B_FLOAT_TYPE: insert(float_as_written(field_value<float>(message, name, type, i))); break;
    case B_DOUBLE_TYPE: insert(field_value<double>(message, name, type, i)); break;
    case B_BOOL_TYPE: insert(field_value<bool>(message, name, type, i)); break;
    case B_STRING_TYPE: {
        const char* text = "";
        message.FindString(name, i, &text);
        insert(std::string(text));
        break;
    }
    default: break;
    }
}

// The document as text, read back to check it: toml++ 3.3 writes some keys
// bare that are not bare keys (A'1), which would make the file unreadable.
std::string text_of(const toml::table& document)
{
    if (document.empty())
        return {};
    std::ostringstream text;
    text << toml::toml_formatter(document) << "\n";
    std::string written = text.str();
    try {
        if (parse(written) == document)
            return written;
    } catch (const SettingsSyntaxError&) {
    }
    throw SettingsWriteError("the settings cannot be written back as they are read: a key or value of the "
                             "file cannot be written as TOML by this program; mend the file by hand");
}

} // namespace

ReadSettings read_settings_text(std::string_view text, const std::string& addon,
    const std::function<BMessage()>& saver_types)
{
    toml::table document = parse(text);
    ReadSettings read;
    const toml::table* table = addon_table(document, addon);
    if (table == nullptr)
        return read;
    read.has_table = true;
    const BMessage types = saver_types();
    char* name;
    type_code type;
    for (int32 i = 0; types.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
        const toml::node* node = table->get(name);
        if (node != nullptr && !add_values(read.message, name, type, *node))
            read.warnings.push_back(std::string(name) + " = " + shown(*node) + " is not " + type_name(type));
    }
    return read;
}

std::string write_settings_text(std::string_view text, const std::string& addon, const BMessage& message)
{
    toml::table document = parse(text);
    toml::table* table = addon_table(document, addon);
    if (table == nullptr)
        table = document.insert(addon, toml::table {}).first->second.as_table();
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        if (!storable_type(type))
            continue;
        if (count == 1) {
            insert_value(message, name, type, 0, [&](auto v) { table->insert_or_assign(name, v); });
            continue;
        }
        toml::array values;
        for (int32 j = 0; j < count; j++)
            insert_value(message, name, type, j, [&](auto v) { values.push_back(v); });
        table->insert_or_assign(name, std::move(values));
    }
    return text_of(document);
}

std::string remove_settings_text(std::string_view text, const std::string& addon, bool* removed)
{
    toml::table document = parse(text);
    *removed = addon_table(document, addon) != nullptr;
    document.erase(addon);
    return text_of(document);
}
