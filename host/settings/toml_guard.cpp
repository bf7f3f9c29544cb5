#include "settings/toml_guard.h"

#include <cstdint>
#include <cstdio>

namespace {

// The character ranges and the bitmask of toml++'s own whitespace test;
// where it finds no answer, it falls into the unreachable branch.
constexpr char32_t first_tested = 0xA0;
constexpr char32_t last_tested = 0xFEFF;
constexpr uint64_t range_width = 0x3FA;
constexpr uint64_t answered_ranges = 0x7FFFFFFFFFFFF75Eull;
constexpr uint64_t switch_ranges[] = { 0x05, 0x07 };

bool breaks_the_parser(char32_t c)
{
    if (c < first_tested || c > last_tested || c == 0xA0 || c == 0x3000 || c == 0xFEFF)
        return false;
    const uint64_t range = (uint64_t(c) - first_tested) / range_width;
    if ((1ull << range) & answered_ranges)
        return false;
    for (const uint64_t handled : switch_ranges) {
        if (range == handled)
            return false;
    }
    return true;
}

// The code point that starts at text[i], and its length in bytes; a byte
// that starts no valid sequence is taken alone (the parser reports it).
char32_t decode(std::string_view text, size_t i, size_t* length)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (n == 1 || i + n > text.size()) {
        *length = 1;
        return b < 0x80 ? b : 0;
    }
    char32_t c = b & (0x7F >> n);
    for (size_t k = 1; k < n; k++)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    *length = n;
    return c;
}

// As the parser's own test: whitespace, ']', '}', ',' or '#'.
bool terminates_bare_word(char32_t c)
{
    return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' || c == '#';
}

bool bare_key_character(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The bare word being read outside strings, if any.
enum class Bare { none, key, value };

enum class Place { outside, comment, basic, literal, multi_basic, multi_literal };

bool starts_with(std::string_view text, size_t i, std::string_view what)
{
    return text.substr(i, what.size()) == what;
}

// The quotes that close a string at text[i]: one, or for a multi-line
// string three and up to two more that belong to it.
size_t closing_quotes(std::string_view text, size_t i, Place place)
{
    if (place != Place::multi_basic && place != Place::multi_literal)
        return 1;
    size_t n = 0;
    while (n < 5 && i + n < text.size() && text[i + n] == text[i])
        n++;
    return n;
}

} // namespace

std::optional<UnsafeCharacter> unsafe_character(std::string_view text)
{
    Place place = Place::outside;
    bool after_equals = false; // the last thing outside strings on this line was '='
    bool value_string = false;
    Bare bare = Bare::none;
    bool escaped = false;
    int line = 1, column = 1;
    for (size_t i = 0, n = 1; i < text.size(); i += n, column++) {
        const char32_t c = decode(text, i, &n);
        const bool may_hold_any = place == Place::comment
            || ((place == Place::basic || place == Place::literal) && value_string);
        if (breaks_the_parser(c) && !may_hold_any) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            return UnsafeCharacter { line, column, std::string("the character ") + code
                    + " can be read only in a comment or a string value" };
        }
        switch (place) {
        case Place::outside:
            // The parser reads a bare value (a number, a date, garbage) up to
            // its terminator, classifying each character on the way: quotes,
            // '#' and '=' inside it are part of it. A bare key ends at the
            // first character that cannot be in one.
            if (bare == Bare::value && !terminates_bare_word(c))
                break;
            if (bare == Bare::key && bare_key_character(c))
                break;
            bare = Bare::none;
            if (c == '#') {
                place = Place::comment;
            } else if (c == '"' || c == '\'') {
                const bool multi = starts_with(text, i, c == '"' ? "\"\"\"" : "\'\'\'");
                place = c == '"' ? (multi ? Place::multi_basic : Place::basic)
                                 : (multi ? Place::multi_literal : Place::literal);
                value_string = after_equals;
                escaped = false;
                if (multi)
                    n = 3, column += 2;
            } else if (c == '=') {
                after_equals = true;
            } else if (!terminates_bare_word(c)) {
                const bool structure = c == '[' || c == '{' || c == '.';
                if (!structure)
                    bare = after_equals ? Bare::value : Bare::key;
                after_equals = false;
            }
            break;
        case Place::comment:
            break;
        case Place::basic:
        case Place::multi_basic:
            // The character after a backslash is read whole: the parser
            // classifies it in a multi-line string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (place == Place::basic ? c == '"' : starts_with(text, i, "\"\"\""))
                n = closing_quotes(text, i, place), column += int(n) - 1, place = Place::outside, after_equals = false;
            break;
        case Place::literal:
        case Place::multi_literal:
            if (place == Place::literal ? c == '\'' : starts_with(text, i, "'''"))
                n = closing_quotes(text, i, place), column += int(n) - 1, place = Place::outside, after_equals = false;
            break;
        }
        if (c == '\n') {
            line++;
            column = 0;
            if (place == Place::comment || place == Place::basic || place == Place::literal)
                place = Place::outside;
            after_equals = false;
        }
    }
    return std::nullopt;
}
