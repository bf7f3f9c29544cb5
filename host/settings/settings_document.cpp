/*
 * Reads and rewrites one add-on's table in the TOML text of a settings file. Each operation parses
 * the whole text and looks up the table; index 0, the root, stands for "not found" throughout.
 * Reading lets the saver's own message choose the type of each key and collects a warning for each
 * value that does not fit. Writing and removing change the parsed document and pass it through
 * text_of, which returns the new text only if it parses back to the same. Nothing here touches a
 * file: text comes in and text goes out.
 */
#include "settings/settings_document.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "settings/setting_values.h"
#include "settings/toml_text.h"

namespace {

// The doubles from here on round to an infinite float: the largest float
// plus half its last place.
constexpr double float_overflow = 0x1.ffffffp127;

// Gives callers a single error type for bad input, with the parser's line and column kept.
TomlDocument parse(std::string_view text)
{
    try {
        return TomlDocument::parse(text);
    } catch (const TomlError& e) {
        throw SettingsSyntaxError(e.what(), e.line, e.column);
    }
}

// The add-on's table, or 0 (the root, never a member) when there is none.
TomlIndex addon_table(const TomlDocument& document, std::string_view text, const std::string& addon)
{
    const TomlIndex i = document.find_index(TomlDocument::root, addon);
    if (i == TomlDocument::root)
        return i;
    // The name may belong to a plain value, as in `name = 3`; the node's offset is turned into a
    // line and column for the error.
    const TomlNode& node = document.node(i);
    if (node.kind != TomlKind::table) {
        const auto [line, column] = TomlDocument::place(text, node.offset);
        throw SettingsSyntaxError("'" + addon + "' is not a table", line, column);
    }
    return i;
}

// The float as the double whose shortest text is the float's own, so that
// the file shows "0.1" and not the float's exact binary value.
double float_as_written(float value)
{
    // For 0.1f the text is "0.1", which reads as the double 0.1; a plain widening would give
    // 0.10000000149011612.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = 0;
    std::from_chars(text, end, wide);
    // The double is used only if it narrows back to the same float, otherwise the exact widening
    // is. NaN equals nothing, itself included, so it has to be let through by name.
    return float(wide) == value || std::isnan(value) ? wide : double(value);
}

// A number as a double, integers too: `gravity = -6` is a float.
std::optional<double> as_double(const TomlNode& node)
{
    if (node.kind == TomlKind::integer)
        return double(node.integer);
    if (node.kind == TomlKind::floating)
        return node.floating;
    return std::nullopt;
}

// One TOML value as a field of `type`; false when it is not one.
bool add_value(BMessage& message, const char* name, type_code type, const TomlNode& node)
{
    switch (type) {
    case B_INT32_TYPE:
        // The range is checked on the 64-bit value before the cast, which would otherwise wrap
        // 4294967297 to 1.
        return node.kind == TomlKind::integer && node.integer >= INT32_MIN && node.integer <= INT32_MAX
            && message.AddInt32(name, int32(node.integer)) == B_OK;
    case B_INT64_TYPE: return node.kind == TomlKind::integer && message.AddInt64(name, node.integer) == B_OK;
    case B_FLOAT_TYPE: {
        const std::optional<double> v = as_double(node);
        // An infinity written as such is taken, but a finite number such as 1e39 that would turn
        // into one is refused. A number just above the largest float and below the limit rounds
        // down to it.
        if (!v || (std::isfinite(*v) && std::fabs(*v) >= float_overflow))
            return false;
        return message.AddFloat(name, float(*v)) == B_OK;
    }
    case B_DOUBLE_TYPE: {
        const std::optional<double> v = as_double(node);
        return v && message.AddDouble(name, *v) == B_OK;
    }
    case B_BOOL_TYPE: return node.kind == TomlKind::boolean && message.AddBool(name, node.boolean) == B_OK;
    case B_STRING_TYPE:
        return node.kind == TomlKind::string && node.text.find('\0') == std::string::npos
            && message.AddString(name, node.text.c_str()) == B_OK;
    default: return false;
    }
}

// Every value of a key: an array holds several.
bool add_values(BMessage& message, const char* name, type_code type, const TomlDocument& document, TomlIndex index)
{
    const TomlNode& node = document.node(index);
    if (node.kind != TomlKind::array)
        return add_value(message, name, type, node);
    // All or nothing: if the third element does not fit, the two already added are removed, so a
    // saver does not see part of an array. This relies on the field being absent before the call.
    for (const TomlIndex element : node.elements) {
        if (!add_value(message, name, type, document.node(element))) {
            message.RemoveName(name);
            return false;
        }
    }
    // An empty array adds no field, so it counts as a value that does not fit and leads to a
    // warning.
    return !node.elements.empty();
}

// Gives zero when the field, type or index is missing or the item is smaller than T, so a short
// item is never read past its end.
template <typename T> T field_value(const BMessage& message, const char* name, type_code type, int32 index)
{
    const void* data;
    ssize_t size;
    T value {};
    if (message.FindData(name, type, index, &data, &size) == B_OK && size_t(size) >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    return value;
}

// Sets `node` to the index-th value of a field.
void set_value(TomlNode& node, const BMessage& message, const char* name, type_code type, int32 i)
{
    // Sets the kind as well as the value, so callers can create the node with any kind as a
    // placeholder.
    switch (type) {
    case B_INT32_TYPE:
        node.kind = TomlKind::integer;
        node.integer = field_value<int32>(message, name, type, i);
        break;
    case B_INT64_TYPE:
        node.kind = TomlKind::integer;
        node.integer = field_value<int64>(message, name, type, i);
        break;
    case B_FLOAT_TYPE:
        node.kind = TomlKind::floating;
        // Not the plain float: widened as it is, it would show digits the user never wrote.
        node.floating = float_as_written(field_value<float>(message, name, type, i));
        break;
    case B_DOUBLE_TYPE:
        node.kind = TomlKind::floating;
        node.floating = field_value<double>(message, name, type, i);
        break;
    case B_BOOL_TYPE:
        node.kind = TomlKind::boolean;
        node.boolean = field_value<bool>(message, name, type, i);
        break;
    case B_STRING_TYPE: {
        const char* text = "";
        message.FindString(name, i, &text);
        node.kind = TomlKind::string;
        node.text = text;
        break;
    }
    default: break;
    }
}

// The document as text, read back to check it: what the program writes, it
// must be able to read as the same document.
std::string text_of(const TomlDocument& document)
{
    std::string written = document.text();
    // Parsing the output and writing it again must give the same text. A parse error is swallowed
    // here because it leads to the same throw below as a mismatch does.
    try {
        if (TomlDocument::parse(written).text() == written)
            return written;
    } catch (const TomlError&) {
    }
    throw SettingsWriteError("the settings cannot be written back as they are read: a key or value of the "
                             "file cannot be written as TOML by this program; mend the file by hand");
}

} // namespace

ReadSettings read_settings_text(std::string_view text, const std::string& addon,
    const std::function<BMessage()>& saver_types)
{
    const TomlDocument document = parse(text);
    ReadSettings read;
    const TomlIndex table = addon_table(document, text, addon);
    if (table == TomlDocument::root)
        return read;
    read.has_table = true;
    // Asked for only now, so a file without the add-on's table never needs the saver's types.
    const BMessage types = saver_types();
    char* name;
    type_code type;
    // Walks the saver's keys and not the table's: a key the saver does not know is passed over
    // without a warning, and a known key missing from the file leaves its field out of the
    // message. A value of the wrong type costs only that key.
    for (int32 i = 0; types.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
        const TomlIndex node = document.find_index(table, name);
        if (node != TomlDocument::root && !add_values(read.message, name, type, document, node))
            read.warnings.push_back(
                std::string(name) + " = " + document.value_text(node) + " is not " + type_name(type));
    }
    return read;
}

std::string write_settings_text(std::string_view text, const std::string& addon, const BMessage& message)
{
    TomlDocument document = parse(text);
    TomlIndex table = addon_table(document, text, addon);
    if (table == TomlDocument::root)
        table = document.assign(TomlDocument::root, addon, TomlKind::table);
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        // A field of a type the file cannot hold is skipped before `assign`, so a key of that name
        // already in the table stays as it was.
        if (!storable_type(type))
            continue;
        // One value is written plain and several as an array, the two forms that add_values reads.
        // The integer kind is a placeholder until set_value replaces it.
        if (count == 1) {
            set_value(document.node(document.assign(table, name, TomlKind::integer)), message, name, type, 0);
            continue;
        }
        const TomlIndex values = document.assign(table, name, TomlKind::array);
        for (int32 j = 0; j < count; j++)
            set_value(document.node(document.append(values, TomlKind::integer)), message, name, type, j);
    }
    return text_of(document);
}

std::string remove_settings_text(std::string_view text, const std::string& addon, bool* removed)
{
    TomlDocument document = parse(text);
    *removed = addon_table(document, text, addon) != TomlDocument::root;
    // The lookup has to come before this, since the table can no longer be found afterwards. It
    // also throws for an entry that is not a table, so such a value is not erased.
    document.erase(TomlDocument::root, addon);
    return text_of(document);
}
