/*
 * Turns a BMessage into lines a person can edit, and such lines back into a message. Writing walks
 * the fields by index, makes a word of each value with value_to_text, quotes it where needed and
 * pads the columns. Reading takes one line at a time: split_words undoes the quoting,
 * type_from_name finds the type and add_value_from_text appends the value, so lines that repeat a
 * name build up one field in line order. The two directions must stay matched, so a change to the
 * quoting, number formats or type names on one side needs its counterpart on the other.
 */
#include "settings/message_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

// Enough digits that every float and double reads back to the same bits.
constexpr const char* float_format = "%.9g";
constexpr const char* double_format = "%.17g";
constexpr const char* raw_prefix = "hex:";
constexpr char comment_mark = '#';

struct TypeName {
    type_code type;
    const char* name;
};

// Searched by code when writing and by name when reading, so a code or a name may stand here only
// once. Types outside the table go by their hex code.
constexpr TypeName type_names[] = {
    { B_INT32_TYPE, "int32" },
    { B_INT64_TYPE, "int64" },
    { B_FLOAT_TYPE, "float" },
    { B_DOUBLE_TYPE, "double" },
    { B_BOOL_TYPE, "bool" },
    { B_STRING_TYPE, "string" },
};

// An empty word would vanish if written bare, and one that starts with the comment mark would end
// the line. A mark further in, as in a#b, needs no quotes, because split_words looks for it only
// where a word starts.
bool needs_quotes(const std::string& word)
{
    if (word.empty() || word[0] == comment_mark)
        return true;
    // The bytes are taken as unsigned: where char is signed, those of UTF-8 text would be negative
    // and compare as below a space.
    for (unsigned char c : word) {
        if (c <= ' ' || c == '"' || c == '\\' || c >= 0x7f)
            return true;
    }
    return false;
}

// The inverse of unquote: each escape written here must be one that it knows. Bytes above 0x7f
// pass through unchanged, so UTF-8 text stays readable.
std::string quoted(const std::string& word)
{
    std::string out = "\"";
    for (unsigned char c : word) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < ' ' || c == 0x7f) {
                // Room for the backslash, the x, two digits and the terminator: byte 0x1b becomes
                // \x1b.
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string word_text(const std::string& word)
{
    return needs_quotes(word) ? quoted(word) : word;
}

// A word in a message, quoted either way.
std::string shown(const std::string& word)
{
    return needs_quotes(word) ? quoted(word) : "'" + word + "'";
}

// Copies the bytes because `data` need not be aligned for T. The size is not checked here, so the
// caller must know that at least sizeof(T) bytes are there.
template <typename T> T raw_value(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The longest result of double_format has 24 characters, as in -2.2250738585072014e-308, so 40
// leave room. A float widens to double exactly: 0.1f prints as 0.100000001.
std::string format(const char* fmt, double value)
{
    char text[40];
    std::snprintf(text, sizeof text, fmt, value);
    return text;
}

std::string hex_bytes(const void* data, ssize_t size)
{
    std::string out = raw_prefix;
    char digits[3];
    for (ssize_t i = 0; i < size; i++) {
        // Through a signed char, byte 0xff would widen to a negative int and print as ffffffff,
        // cut short by the buffer.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += digits;
    }
    return out;
}

// Tells underflow from overflow once ERANGE is set. As a float, 1e-50 gives a finite zero and is
// taken, while 1e50 gives infinity and is refused. For integers ERANGE only means out of range, so
// they get false.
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
    // The strto functions skip leading space, so " 5" would pass, and an empty text would read as
    // 0 with `end` at the terminator.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    char* end;
    // The strto functions set errno on an error but do not clear it on success, so an old ERANGE
    // would spoil a good number.
    errno = 0;
    const auto value = parse(text.c_str(), &end);
    // Underflow also sets ERANGE, yet gives the nearest value, subnormal or
    // zero; only overflow has no value.
    if (*end != '\0' || (errno == ERANGE && !overflow_free(value)))
        return std::nullopt;
    return static_cast<T>(value);
}

// Both bounds are included. For int32, 2147483648 parses as an int64 and then fails against
// `high`; beyond int64, parse_whole has already refused the text. Base 10 stops at the x of 0x10,
// which is refused too.
std::optional<int64> parse_integer(const std::string& text, int64 low, int64 high)
{
    const auto value = parse_whole<int64>(text, [](const char* s, char** end) { return std::strtoll(s, end, 10); });
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// The prefix alone gives an empty string of bytes, which is a result and differs from nullopt. An
// odd digit or a stray character fails the whole text.
std::optional<std::string> parse_hex(const std::string& text)
{
    if (text.rfind(raw_prefix, 0) != 0)
        return std::nullopt;
    const std::string digits = text.substr(std::strlen(raw_prefix));
    if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    // The digits were checked above, so stoi cannot throw here.
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

// The size of T becomes the size of the stored item, so callers must pass the exact type that
// `type` stands for, as with the cast to int32 below.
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
    // Ten characters and the terminator: code 0x41424344 fills it exactly.
    char code[11];
    std::snprintf(code, sizeof code, "0x%08" PRIx32, type);
    return code;
}

std::optional<type_code> type_from_name(const std::string& name)
{
    for (const TypeName& t : type_names) {
        if (name == t.name)
            return t.type;
    }
    // strtoll takes base 16 digits without a prefix, so the check below asks for 0x; otherwise a
    // mistyped name such as "feed" would read as a code. B_ANY_TYPE is refused because it is a
    // wildcard for lookups and not the type of a value.
    const auto code = parse_whole<int64>(name, [](const char* s, char** end) { return std::strtoll(s, end, 16); });
    if (name.rfind("0x", 0) != 0 || !code || *code < 0 || *code > UINT32_MAX || *code == B_ANY_TYPE)
        return std::nullopt;
    return static_cast<type_code>(*code);
}

std::string value_to_text(const BMessage& message, const std::string& name, type_code type,
    int32 index)
{
    const void* data;
    ssize_t size;
    // A missing field, another type or an index past the end gives an empty text, the same as an
    // empty string value does.
    if (message.FindData(name.c_str(), type, index, &data, &size) != B_OK)
        return {};
    switch (type) {
    case B_INT32_TYPE: return std::to_string(raw_value<int32>(data));
    case B_INT64_TYPE: return std::to_string(raw_value<int64>(data));
    case B_FLOAT_TYPE: return format(float_format, raw_value<float>(data));
    case B_DOUBLE_TYPE: return format(double_format, raw_value<double>(data));
    case B_BOOL_TYPE: return raw_value<bool>(data) ? "true" : "false";
    case B_STRING_TYPE: return static_cast<const char*>(data);
    default: return hex_bytes(data, size);
    }
}

// The text is parsed in full before the message is touched, so a refused value leaves the field as
// it was. A value that is taken goes after those already in the field.
bool add_value_from_text(BMessage& message, const std::string& name, type_code type,
    const std::string& text)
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
        // strtof rounds once, straight to float. Going through strtod and narrowing would round
        // twice and could land on a neighbouring float.
        const auto v = parse_whole<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
        return v && add_raw(message, name, type, *v);
    }
    case B_DOUBLE_TYPE: {
        const auto v = parse_whole<double>(text, [](const char* s, char** end) { return std::strtod(s, end); });
        return v && add_raw(message, name, type, *v);
    }
    case B_BOOL_TYPE:
        if (text != "true" && text != "false" && text != "1" && text != "0")
            return false;
        return add_raw(message, name, type, text == "true" || text == "1");
    case B_STRING_TYPE:
        // AddString stops at the first zero byte, so a string holding one, which the escape \x00
        // can produce, is refused rather than cut short.
        return text.find('\0') == std::string::npos && message.AddString(name.c_str(), text.c_str()) == B_OK;
    default: {
        const auto bytes = parse_hex(text);
        return bytes && message.AddData(name.c_str(), type, bytes->data(), static_cast<ssize_t>(bytes->size())) == B_OK;
    }
    }
}

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one quoted word starting at the quote at `*at`, leaving `*at` past
// the closing quote.
std::string unquote(const std::string& line, size_t* at, int line_number)
{
    std::string word;
    size_t i = *at + 1;
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        if (c == '\\') {
            // A backslash at the very end leaves `i` at the line's size, so it is reported below
            // as an unterminated quote.
            if (i >= line.size())
                break;
            const char e = line[i++];
            switch (e) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case '"': case '\\': c = e; break;
            case 'x': {
                // Exactly two digits are read: \x414 is the byte 4 * 16 + 1 = 65, an A, followed
                // by a plain 4.
                const int hi = i < line.size() ? hex_digit(line[i]) : -1;
                const int lo = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                if (hi < 0 || lo < 0)
                    throw MessageTextError(line_number, "bad \\x escape");
                c = static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                throw MessageTextError(line_number, std::string("unknown escape \\") + e);
            }
        }
        word += c;
    }
    if (i >= line.size())
        throw MessageTextError(line_number, "unterminated quote");
    *at = i + 1;
    return word;
}

// Returns the words with quotes and escapes already undone, so a caller cannot tell "5" from 5. A
// quoted empty word still counts as a word.
std::vector<std::string> split_words(const std::string& line, int line_number)
{
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            i++;
        if (i >= line.size() || line[i] == comment_mark)
            return words;
        if (line[i] == '"') {
            words.push_back(unquote(line, &i, line_number));
            // Without this check "a"b would split into two words. A comment right after a closing
            // quote needs a space before it as well.
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                throw MessageTextError(line_number, "no space after a closing quote");
            continue;
        }
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            i++;
        words.push_back(line.substr(start, i - start));
    }
}

void parse_line(BMessage& message, const std::string& line, int line_number)
{
    const std::vector<std::string> words = split_words(line, line_number);
    if (words.empty())
        return;
    // A string with spaces that was left unquoted ends up here, as its parts count as words.
    if (words.size() != 3)
        throw MessageTextError(line_number, "expected a name, a type and a value, found "
            + std::to_string(words.size()) + " words");
    const std::string& name = words[0];
    const std::optional<type_code> type = type_from_name(words[1]);
    if (!type)
        throw MessageTextError(line_number, "unknown type '" + words[1] + "'");
    // Adding the value would fail too, but with a message that blames the value; checking first
    // lets the error name the earlier type.
    type_code earlier;
    if (message.GetInfo(name.c_str(), &earlier) == B_OK && earlier != *type)
        throw MessageTextError(line_number, "'" + name + "' is " + type_name(earlier)
            + " on an earlier line");
    if (!add_value_from_text(message, name, *type, words[2]))
        throw MessageTextError(line_number, shown(words[2]) + " does not read as " + words[1]);
}

} // namespace

// Collects every line before writing, since the column widths are known only at the end. The
// message's `what` code is not part of the text.
std::string message_to_text(const BMessage& message)
{
    struct Line {
        std::string name, type, value;
    };
    std::vector<Line> lines;
    size_t name_width = 0, type_width = 0;
    char* name;
    type_code type;
    int32 count;
    // The index runs over the fields until GetInfo fails past the last one; the inner loop gives
    // each value of a field its own line.
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++) {
            lines.push_back({ word_text(name), type_name(type), word_text(value_to_text(message, name, type, j)) });
            name_width = std::max(name_width, lines.back().name.size());
            type_width = std::max(type_width, lines.back().type.size());
        }
    }
    std::string text;
    for (const Line& line : lines) {
        // The extra 1 keeps a space after the longest name too: with a width of 5, a name of 2
        // characters gets 4 spaces. Widths are taken after quoting, so quoted names line up as
        // well.
        text += line.name + std::string(name_width - line.name.size() + 1, ' ');
        text += line.type + std::string(type_width - line.type.size() + 1, ' ');
        text += line.value + "\n";
    }
    return text;
}

BMessage message_from_text(const std::string& text)
{
    BMessage message;
    std::istringstream lines(text);
    std::string line;
    // Lines count from 1, as editors show them. The first bad line throws, so the caller does not
    // get a half-read message.
    for (int number = 1; std::getline(lines, line); number++)
        parse_line(message, line, number);
    return message;
}
