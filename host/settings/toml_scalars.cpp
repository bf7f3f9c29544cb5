/*
 * Turns one bare TOML token into a typed node and offers the byte-level UTF-8 helpers that go with
 * it. A token is first sorted by its shape: date or time, then inf or nan, then a prefixed
 * integer, then a decimal number. Syntax is settled by the small checkers in the unnamed
 * namespace, and the standard library is used for the conversion, since it knows nothing of
 * underscores or TOML's leading-zero rule. A node is written only once its token has been
 * accepted, so a refused token leaves it as it was.
 */
#include "settings/toml_scalars.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "emulation/utf8.h"

namespace {

// Digits of `base` with single underscores between them.
bool digits_with_underscores(std::string_view s, int base)
{
    if (s.empty() || s.front() == '_' || s.back() == '_')
        return false;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (c == '_') {
            // There is a next character to look at, because a trailing underscore was refused
            // above.
            if (s[i + 1] == '_')
                return false;
            continue;
        }
        const bool ok = base == 16 ? (toml_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                                   : (c >= '0' && c < char('0' + base));
        if (!ok)
            return false;
    }
    return true;
}

std::string without_underscores(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        if (c != '_')
            out += c;
    }
    return out;
}

// Fixed-width decimal fields of a date-time.
bool number_at(std::string_view s, size_t at, size_t width, int low, int high, int* value = nullptr)
{
    // Checked before any character is read, so callers may pass a position past the end and simply
    // get false.
    if (at + width > s.size())
        return false;
    int n = 0;
    for (size_t i = 0; i < width; i++) {
        if (!toml_digit(s[at + i]))
            return false;
        n = n * 10 + (s[at + i] - '0');
    }
    // Stored before the range check, so a caller must not use the value when the result is false.
    if (value != nullptr)
        *value = n;
    return n >= low && n <= high;
}

// HH:MM:SS[.fraction] at `at`; the length read, or 0.
size_t time_length(std::string_view s, size_t at)
{
    // The size test stands before the first separator is read, which keeps the fixed positions in
    // range. Second 60 is accepted for leap seconds.
    if (!number_at(s, at, 2, 0, 23) || s.size() < at + 8 || s[at + 2] != ':' || !number_at(s, at + 3, 2, 0, 59)
        || s[at + 5] != ':' || !number_at(s, at + 6, 2, 0, 60))
        return 0;
    size_t n = 8;
    if (at + n < s.size() && s[at + n] == '.') {
        size_t k = n + 1;
        while (at + k < s.size() && toml_digit(s[at + k]))
            k++;
        // A dot needs at least one digit after it. "07:32:00.5" gives 10, while "07:32:00." gives
        // 0.
        if (k == n + 1)
            return 0;
        n = k;
    }
    return n;
}

// Looks at the first ten characters only, so that datetime_valid can pass a text that goes on with
// a time.
bool date_valid(std::string_view s)
{
    int year, month, day;
    if (s.size() < 10 || !number_at(s, 0, 4, 0, 9999, &year) || s[4] != '-' || !number_at(s, 5, 2, 1, 12, &month)
        || s[7] != '-' || !number_at(s, 8, 2, 1, 31, &day))
        return false;
    // 2000 is a leap year and 1900 is not, so 1900-02-29 is refused although its day lies within 1
    // to 31.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month is known to be 1 to 12 here, which keeps the index inside the table.
    return day <= days[month - 1];
}

// A local date, a local time, a local date-time or an offset date-time.
bool datetime_valid(std::string_view s)
{
    // A time on its own must fill the whole text, so it cannot carry an offset. A date never gets
    // in here, as its third character is not a colon.
    if (const size_t t = time_length(s, 0))
        return t == s.size();
    if (!date_valid(s))
        return false;
    if (s.size() == 10)
        return true;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ')
        return false;
    const size_t t = time_length(s, 11);
    if (t == 0)
        return false;
    // In "1979-05-27T07:32:00-08:00" the time is 8 long, so the offset starts at 19 and is
    // "-08:00".
    const std::string_view offset = s.substr(11 + t);
    if (offset.empty() || offset == "Z" || offset == "z")
        return true;
    return offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && number_at(offset, 1, 2, 0, 23)
        && offset[3] == ':' && number_at(offset, 4, 2, 0, 59);
}

// A decimal integer or float without its sign: an integer part with no
// leading zero, then for a float a fraction, an exponent or both.
bool decimal_valid(std::string_view body, bool* is_float)
{
    // "6.02e-23" splits at 1 into "6" and ".02e-23"; the fraction is then "02", and "e-23" is left
    // for the exponent. Without any of these characters the whole body is the integer part.
    const size_t int_end = body.find_first_of(".eE");
    const std::string_view whole = body.substr(0, int_end);
    if (!digits_with_underscores(whole, 10) || (whole.size() > 1 && whole[0] == '0'))
        return false;
    *is_float = int_end != std::string_view::npos;
    if (!*is_float)
        return true;
    std::string_view rest = body.substr(int_end);
    if (rest[0] == '.') {
        const size_t frac_end = rest.find_first_of("eE");
        // One less than the position of the exponent, because the fraction starts after the dot.
        // An empty fraction, as in "1." or "1.e5", fails the digit check.
        const size_t frac_length = frac_end == std::string_view::npos ? frac_end : frac_end - 1;
        if (!digits_with_underscores(rest.substr(1, frac_length), 10))
            return false;
        rest = frac_end == std::string_view::npos ? std::string_view() : rest.substr(frac_end);
    }
    if (rest.empty())
        return true;
    std::string_view exponent = rest.substr(1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
        exponent.remove_prefix(1);
    // Leading zeros are allowed here, unlike in the integer part: "1e06" passes.
    return digits_with_underscores(exponent, 10);
}

} // namespace

bool toml_digit(char c) { return c >= '0' && c <= '9'; }

// Walks from character to character by decoded length; a length of 0 marks the byte where decoding
// failed.
size_t toml_invalid_utf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        char32_t c;
        const size_t length = emulation::decode_utf8_at(s, i, &c);
        if (length == 0)
            return i;
        i += length;
    }
    return std::string_view::npos;
}

// The lead byte holds the top bits and tells the length, and each later byte holds six more bits.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void toml_append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The size has to be checked here, since date_valid ignores whatever follows the tenth character.
bool toml_date(std::string_view text) { return text.size() == 10 && date_valid(text); }

// The token must not be empty: its first character is read without a check.
std::string toml_number_or_datetime(std::string_view token, TomlNode& n)
{
    // Only the shape is tested here, so that "1979-13-01" is reported as a bad date rather than as
    // a bad value. No valid number has a colon third or a minus after four digits.
    const bool time_like = token.size() >= 8 && toml_digit(token[0]) && toml_digit(token[1]) && token[2] == ':';
    const bool date_like = token.size() >= 10 && toml_digit(token[0]) && toml_digit(token[1]) && toml_digit(token[2])
        && toml_digit(token[3]) && token[4] == '-';
    if (time_like || date_like) {
        if (!datetime_valid(token))
            return "'" + std::string(token) + "' is not a valid date or time";
        n.kind = TomlKind::datetime;
        n.text = token;
        return {};
    }
    const bool sign = token[0] == '+' || token[0] == '-';
    const std::string_view body = token.substr(sign ? 1 : 0);
    if (body == "inf" || body == "nan") {
        n.kind = TomlKind::floating;
        n.floating = body == "inf" ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
        // Negating a NaN sets its sign bit, which append_scalar looks at to write "-nan" again.
        if (token[0] == '-')
            n.floating = -n.floating;
        return {};
    }
    // Prefixed integers take no sign. "+0x10" goes on to decimal_valid, which refuses it.
    if (!sign && body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
        const int base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
        const std::string digits = without_underscores(body.substr(2));
        uint64_t v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
        // Syntax comes before range. On overflow from_chars still moves past all the digits, so a
        // well-formed but huge number gets the range message below.
        if (!digits_with_underscores(body.substr(2), base) || r.ptr != digits.data() + digits.size())
            return "'" + std::string(token) + "' is not a valid number";
        // Read as unsigned, so 0x8000000000000000 converts without an error and has to be refused
        // by this comparison.
        if (r.ec != std::errc() || v > uint64_t(std::numeric_limits<int64_t>::max()))
            return "'" + std::string(token) + "' is out of the range of a 64-bit integer";
        n.kind = TomlKind::integer;
        n.integer = int64_t(v);
        return {};
    }
    bool is_float = false;
    const bool valid = decimal_valid(body, &is_float);
    if (!valid)
        return "'" + std::string(token) + "' is not a valid value";
    // from_chars accepts a minus but no plus. The minus stays in the text so that
    // -9223372036854775808 can be read, whose magnitude alone would not fit.
    const std::string plain = without_underscores(token[0] == '+' ? token.substr(1) : token);
    const char* first = plain.data();
    const char* last = first + plain.size();
    if (!is_float) {
        int64_t v = 0;
        if (std::from_chars(first, last, v).ec != std::errc())
            return "'" + std::string(token) + "' is out of the range of a 64-bit integer";
        n.kind = TomlKind::integer;
        n.integer = v;
        return {};
    }
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc::result_out_of_range) {
        // An underflow reads as the nearest tiny value; an overflow is refused.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // from_chars reports both cases with one code and leaves the value alone; strtod_l tells
        // them apart, giving infinity for 1e400 and 0 for 1e-400. The C locale keeps the decimal
        // point a dot whatever the process has set.
        v = strtod_l(plain.c_str(), nullptr, c_locale);
        if (std::isinf(v))
            return "'" + std::string(token) + "' is out of the range of a 64-bit float";
    }
    n.kind = TomlKind::floating;
    n.floating = v;
    return {};
}
