#include "settings/toml_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "settings/toml_characters.h"

namespace {

constexpr size_t max_quotes_at_close = 5; // two of the content's, then three

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// The offset of the first byte that is not valid UTF-8, or npos.
size_t invalid_utf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            i++;
            continue;
        }
        const size_t n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return i;
        char32_t c = b & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            const unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next >> 6) != 0x2)
                return i;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        i += n;
    }
    return std::string_view::npos;
}

void append_utf8(std::string& out, char32_t c)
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

// Digits of `base` with single underscores between them.
bool digits_with_underscores(std::string_view s, int base)
{
    if (s.empty() || s.front() == '_' || s.back() == '_')
        return false;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (c == '_') {
            if (s[i + 1] == '_')
                return false;
            continue;
        }
        const bool ok = base == 16 ? (digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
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
    if (at + width > s.size())
        return false;
    int n = 0;
    for (size_t i = 0; i < width; i++) {
        if (!digit(s[at + i]))
            return false;
        n = n * 10 + (s[at + i] - '0');
    }
    if (value != nullptr)
        *value = n;
    return n >= low && n <= high;
}

// HH:MM:SS[.fraction] at `at`; the length read, or 0.
size_t time_length(std::string_view s, size_t at)
{
    if (!number_at(s, at, 2, 0, 23) || s.size() < at + 8 || s[at + 2] != ':' || !number_at(s, at + 3, 2, 0, 59)
        || s[at + 5] != ':' || !number_at(s, at + 6, 2, 0, 60))
        return 0;
    size_t n = 8;
    if (at + n < s.size() && s[at + n] == '.') {
        size_t k = n + 1;
        while (at + k < s.size() && digit(s[at + k]))
            k++;
        if (k == n + 1)
            return 0;
        n = k;
    }
    return n;
}

bool date_valid(std::string_view s)
{
    int year, month, day;
    if (s.size() < 10 || !number_at(s, 0, 4, 0, 9999, &year) || s[4] != '-' || !number_at(s, 5, 2, 1, 12, &month)
        || s[7] != '-' || !number_at(s, 8, 2, 1, 31, &day))
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return day <= days[month - 1];
}

// A local date, a local time, a local date-time or an offset date-time.
bool datetime_valid(std::string_view s)
{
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
    const std::string_view offset = s.substr(11 + t);
    if (offset.empty() || offset == "Z" || offset == "z")
        return true;
    return offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && number_at(offset, 1, 2, 0, 23)
        && offset[3] == ':' && number_at(offset, 4, 2, 0, 59);
}

class Parser {
public:
    Parser(std::string_view text, TomlDocument& document) : s(text), d(document) {}

    void run()
    {
        if (const size_t bad = invalid_utf8(s); bad != std::string_view::npos)
            fail("the text is not valid UTF-8", bad);
        // A byte-order mark is allowed at the start.
        if (s.substr(0, 3) == "\xEF\xBB\xBF")
            p = 3;
        for (;;) {
            skip_whitespace();
            if (p == s.size())
                return;
            if (s[p] == '[')
                header();
            else if (s[p] != '#' && s[p] != '\n' && s[p] != '\r')
                key_value(current, false);
            end_of_line();
        }
    }

private:
    [[noreturn]] void fail(const std::string& what, size_t at) const
    {
        const auto [line, column] = TomlDocument::place(s, at);
        throw TomlError(what, line, column);
    }

    int peek(size_t ahead = 0) const { return p + ahead < s.size() ? static_cast<unsigned char>(s[p + ahead]) : -1; }
    bool at(std::string_view what) const { return s.substr(p, what.size()) == what; }

    void expect(char c, const char* what)
    {
        if (peek() != static_cast<unsigned char>(c))
            fail(what, p);
        p++;
    }

    void skip_whitespace()
    {
        while (peek() == ' ' || peek() == '\t')
            p++;
    }

    bool newline()
    {
        if (peek() == '\n') {
            p++;
            return true;
        }
        if (peek() == '\r' && peek(1) == '\n') {
            p += 2;
            return true;
        }
        return false;
    }

    void comment()
    {
        if (peek() != '#')
            return;
        for (p++; p < s.size() && s[p] != '\n'; p++) {
            if (toml_control(static_cast<unsigned char>(s[p])) && !(s[p] == '\r' && peek(1) == '\n'))
                fail("a control character in a comment", p);
        }
    }

    void end_of_line()
    {
        skip_whitespace();
        comment();
        if (p != s.size() && !newline())
            fail("expected the end of the line", p);
    }

    // Whitespace, comments and line ends, as between the values of an array.
    void skip_blank()
    {
        for (;;) {
            skip_whitespace();
            comment();
            if (!newline())
                return;
        }
    }

    std::vector<std::string> key()
    {
        std::vector<std::string> parts;
        for (;;) {
            skip_whitespace();
            if (peek() == '"')
                parts.push_back(basic_string());
            else if (peek() == '\'')
                parts.push_back(literal_string());
            else {
                const size_t start = p;
                while (p < s.size() && toml_bare_key_character(s[p]))
                    p++;
                if (p == start)
                    fail("expected a key", p);
                parts.emplace_back(s.substr(start, p - start));
            }
            skip_whitespace();
            if (peek() != '.')
                return parts;
            p++;
        }
    }

    std::string quoted(const std::string& key) const
    {
        return "'" + TomlDocument::key_text(key) + "'";
    }

    TomlIndex new_table(TomlIndex parent, const std::string& name, size_t where)
    {
        const TomlIndex t = d.assign(parent, name, TomlKind::table);
        d.node(t).offset = uint32_t(where);
        return t;
    }

    void header()
    {
        const size_t start = p++;
        const bool array = peek() == '[';
        if (array)
            p++;
        const std::vector<std::string> parts = key();
        expect(']', "expected ']' at the end of the table's name");
        if (array)
            expect(']', "expected ']]' at the end of the table's name");
        TomlIndex t = TomlDocument::root;
        for (size_t i = 0; i + 1 < parts.size(); i++) {
            const TomlIndex next = d.find_index(t, parts[i]);
            if (next == TomlDocument::root) {
                t = new_table(t, parts[i], start);
                continue;
            }
            const TomlNode& n = d.node(next);
            if (n.table_array)
                t = n.elements.back();
            else if (n.kind == TomlKind::table && !n.inline_table)
                t = next;
            else
                fail(quoted(parts[i]) + " is already defined as a value, not a table", start);
        }
        const std::string& last = parts.back();
        const TomlIndex found = d.find_index(t, last);
        if (array) {
            TomlIndex list = found;
            if (found == TomlDocument::root) {
                list = d.assign(t, last, TomlKind::array);
                d.node(list).table_array = true;
                d.node(list).offset = uint32_t(start);
            } else if (!d.node(found).table_array) {
                fail(quoted(last) + " is already defined, not as an array of tables", start);
            }
            current = d.append(list, TomlKind::table);
            d.node(current).defined = true;
            return;
        }
        if (found == TomlDocument::root) {
            current = new_table(t, last, start);
        } else {
            TomlNode& n = d.node(found);
            if (n.kind != TomlKind::table || n.inline_table || n.defined || n.dotted)
                fail("the table " + quoted(last) + " is defined twice", start);
            current = found;
        }
        d.node(current).defined = true;
    }

    // Reads KEY = and finds the table it goes in, making the tables of its
    // dotted parts; returns the table and sets `*name` to the last part.
    TomlIndex key_place(TomlIndex table, bool in_inline, std::string* name)
    {
        const size_t start = p;
        std::vector<std::string> parts = key();
        expect('=', "expected '=' after the key");
        skip_whitespace();
        TomlIndex t = table;
        for (size_t i = 0; i + 1 < parts.size(); i++) {
            const TomlIndex next = d.find_index(t, parts[i]);
            if (next == TomlDocument::root) {
                t = new_table(t, parts[i], start);
                d.node(t).dotted = true;
                d.node(t).inline_table = in_inline;
                continue;
            }
            const TomlNode& n = d.node(next);
            if (n.kind != TomlKind::table || !n.dotted || n.defined)
                fail("the key " + quoted(parts[i]) + " is defined twice", start);
            t = next;
        }
        if (d.find_index(t, parts.back()) != TomlDocument::root)
            fail("the key " + quoted(parts.back()) + " is defined twice", start);
        *name = std::move(parts.back());
        return t;
    }

    void key_value(TomlIndex table, bool in_inline)
    {
        std::string name;
        const size_t start = p;
        const TomlIndex t = key_place(table, in_inline, &name);
        const TomlIndex v = value();
        d.node(v).offset = uint32_t(start);
        d.node(t).members.emplace(std::move(name), v);
    }

    // A container's opening bracket: the new node, and its frame.
    struct Frame {
        TomlIndex node;
        bool array;
        bool separator_next = false; // a value was read: ',' or the end comes next
    };

    TomlIndex open(std::vector<Frame>& stack)
    {
        const bool array = s[p++] == '[';
        const TomlIndex n = d.add_detached(array ? TomlKind::array : TomlKind::table);
        d.node(n).inline_table = !array;
        stack.push_back({ n, array });
        return n;
    }

    // One value, containers read with a stack of their own.
    TomlIndex value()
    {
        if (peek() != '[' && peek() != '{')
            return scalar();
        std::vector<Frame> stack;
        const TomlIndex result = open(stack);
        while (!stack.empty()) {
            const Frame f = stack.back();
            if (f.array) {
                skip_blank();
                if (f.separator_next && peek() == ',') {
                    p++;
                    stack.back().separator_next = false;
                } else if (peek() == ']') {
                    p++;
                    stack.pop_back();
                } else if (f.separator_next) {
                    fail("expected ',' or ']' after a value of the array", p);
                } else {
                    stack.back().separator_next = true;
                    const bool nested = peek() == '[' || peek() == '{';
                    const TomlIndex e = nested ? open(stack) : scalar();
                    d.node(f.node).elements.push_back(e);
                }
                continue;
            }
            skip_whitespace();
            if (f.separator_next && peek() == ',') {
                p++;
                skip_whitespace();
                if (peek() == '}')
                    fail("a ',' before the end of an inline table", p);
                stack.back().separator_next = false;
            } else if (peek() == '}' && (f.separator_next || d.node(f.node).members.empty())) {
                p++;
                d.node(f.node).defined = true;
                stack.pop_back();
            } else if (f.separator_next) {
                fail("expected ',' or '}' after a value of the inline table", p);
            } else {
                stack.back().separator_next = true;
                std::string name;
                const size_t start = p;
                const TomlIndex t = key_place(f.node, true, &name);
                const bool nested = peek() == '[' || peek() == '{';
                const TomlIndex v = nested ? open(stack) : scalar();
                d.node(v).offset = uint32_t(start);
                d.node(t).members.emplace(std::move(name), v);
            }
        }
        return result;
    }

    TomlIndex scalar()
    {
        const size_t start = p;
        TomlNode n;
        if (at("\"\"\"")) {
            n.kind = TomlKind::string;
            n.text = multi_line_string(true);
        } else if (at("'''")) {
            n.kind = TomlKind::string;
            n.text = multi_line_string(false);
        } else if (peek() == '"') {
            n.kind = TomlKind::string;
            n.text = basic_string();
        } else if (peek() == '\'') {
            n.kind = TomlKind::string;
            n.text = literal_string();
        } else if (at("true") || at("false")) {
            n.kind = TomlKind::boolean;
            n.boolean = at("true");
            p += n.boolean ? 4 : 5;
        } else {
            number_or_datetime(n);
        }
        const TomlIndex i = d.add_detached(n.kind);
        std::swap(d.node(i), n);
        d.node(i).offset = uint32_t(start);
        return i;
    }

    void number_or_datetime(TomlNode& n)
    {
        const size_t start = p;
        const auto token_char = [](char c) {
            return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '+' || c == '-'
                || c == '.' || c == ':';
        };
        while (p < s.size() && token_char(s[p]))
            p++;
        // A date and a time may be parted by a space.
        if (p - start == 10 && date_valid(s.substr(start, 10)) && peek() == ' ' && p + 3 < s.size()
            && digit(s[p + 1]) && digit(s[p + 2]) && s[p + 3] == ':') {
            p++;
            while (p < s.size() && token_char(s[p]))
                p++;
        }
        const std::string_view token = s.substr(start, p - start);
        if (token.empty())
            fail("expected a value", start);
        const bool time_like = token.size() >= 8 && digit(token[0]) && digit(token[1]) && token[2] == ':';
        const bool date_like = token.size() >= 10 && digit(token[0]) && digit(token[1]) && digit(token[2])
            && digit(token[3]) && token[4] == '-';
        if (time_like || date_like) {
            if (!datetime_valid(token))
                fail("'" + std::string(token) + "' is not a valid date or time", start);
            n.kind = TomlKind::datetime;
            n.text = token;
            return;
        }
        const bool sign = token[0] == '+' || token[0] == '-';
        const std::string_view body = token.substr(sign ? 1 : 0);
        if (body == "inf" || body == "nan") {
            n.kind = TomlKind::floating;
            n.floating = body == "inf" ? std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::quiet_NaN();
            if (token[0] == '-')
                n.floating = -n.floating;
            return;
        }
        if (!sign && body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
            const int base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
            const std::string digits = without_underscores(body.substr(2));
            uint64_t v = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
            if (!digits_with_underscores(body.substr(2), base) || r.ptr != digits.data() + digits.size())
                fail("'" + std::string(token) + "' is not a valid number", start);
            if (r.ec != std::errc() || v > uint64_t(std::numeric_limits<int64_t>::max()))
                fail("'" + std::string(token) + "' is out of the range of a 64-bit integer", start);
            n.kind = TomlKind::integer;
            n.integer = int64_t(v);
            return;
        }
        // The integer part: no leading zero, then a fraction, an exponent or both.
        const size_t int_end = body.find_first_of(".eE");
        const std::string_view whole = body.substr(0, int_end);
        bool valid = digits_with_underscores(whole, 10) && (whole.size() == 1 || whole[0] != '0');
        bool is_float = false;
        if (valid && int_end != std::string_view::npos) {
            is_float = true;
            std::string_view rest = body.substr(int_end);
            if (rest[0] == '.') {
                const size_t frac_end = rest.find_first_of("eE");
                valid = digits_with_underscores(rest.substr(1, frac_end == std::string_view::npos ? frac_end : frac_end - 1), 10);
                rest = frac_end == std::string_view::npos ? std::string_view() : rest.substr(frac_end);
            }
            if (valid && !rest.empty()) {
                std::string_view exponent = rest.substr(1);
                if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
                    exponent.remove_prefix(1);
                valid = digits_with_underscores(exponent, 10);
            }
        }
        if (!valid)
            fail("'" + std::string(token) + "' is not a valid value", start);
        const std::string plain = without_underscores(token[0] == '+' ? token.substr(1) : token);
        const char* first = plain.data();
        const char* last = first + plain.size();
        if (!is_float) {
            int64_t v = 0;
            if (std::from_chars(first, last, v).ec != std::errc())
                fail("'" + std::string(token) + "' is out of the range of a 64-bit integer", start);
            n.kind = TomlKind::integer;
            n.integer = v;
            return;
        }
        double v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc::result_out_of_range) {
            // An underflow reads as the nearest tiny value; an overflow is refused.
            static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
            v = strtod_l(plain.c_str(), nullptr, c_locale);
            if (std::isinf(v))
                fail("'" + std::string(token) + "' is out of the range of a 64-bit float", start);
        }
        n.kind = TomlKind::floating;
        n.floating = v;
    }

    void escape(std::string& out)
    {
        const size_t start = p++;
        const int c = peek();
        p++;
        switch (c) {
        case 'b': out += '\b'; return;
        case 't': out += '\t'; return;
        case 'n': out += '\n'; return;
        case 'f': out += '\f'; return;
        case 'r': out += '\r'; return;
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case 'u':
        case 'U': {
            const size_t width = c == 'u' ? 4 : 8;
            uint32_t v = 0;
            const auto r = std::from_chars(s.data() + std::min(p, s.size()), s.data() + std::min(p + width, s.size()), v, 16);
            if (r.ptr != s.data() + p + width || r.ec != std::errc())
                fail("expected " + std::to_string(width) + " hexadecimal digits after \\" + char(c), start);
            if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                fail("the escape is not a Unicode scalar value", start);
            p += width;
            append_utf8(out, v);
            return;
        }
        default: fail("an unknown escape sequence in a string", start);
        }
    }

    std::string basic_string()
    {
        const size_t start = p++;
        std::string out;
        for (;;) {
            const int c = peek();
            if (c == '"') {
                p++;
                return out;
            }
            if (c == -1 || c == '\n' || (c == '\r' && peek(1) == '\n'))
                fail("the string is not closed on its line", start);
            if (c == '\\') {
                escape(out);
                continue;
            }
            if (toml_control(static_cast<unsigned char>(c)))
                fail("a control character in a string", p);
            out += char(c);
            p++;
        }
    }

    std::string literal_string()
    {
        const size_t start = p++;
        const size_t end = s.find_first_of("'\n", p);
        if (end == std::string_view::npos || s[end] != '\'')
            fail("the string is not closed on its line", start);
        for (size_t i = p; i < end; i++) {
            if (toml_control(static_cast<unsigned char>(s[i])) && !(s[i] == '\r' && i + 1 == end))
                fail("a control character in a string", i);
        }
        std::string out(s.substr(p, end - p));
        p = end + 1;
        return out;
    }

    std::string multi_line_string(bool basic)
    {
        const size_t start = p;
        const char quote = basic ? '"' : '\'';
        p += 3;
        newline(); // a line end right after the quotes is not part of it
        std::string out;
        for (;;) {
            const int c = peek();
            if (c == -1)
                fail("the string is not closed", start);
            if (c == quote && peek(1) == quote && peek(2) == quote) {
                size_t n = 3;
                while (peek(n) == quote)
                    n++;
                if (n > max_quotes_at_close)
                    fail("too many quotes at the end of a string", p);
                out.append(n - 3, quote);
                p += n;
                return out;
            }
            if (newline()) {
                out += '\n';
                continue;
            }
            if (basic && c == '\\') {
                // A backslash at the end of a line removes the line end and
                // the whitespace after it.
                size_t k = 1;
                while (peek(k) == ' ' || peek(k) == '\t')
                    k++;
                if (peek(k) == '\n' || (peek(k) == '\r' && peek(k + 1) == '\n')) {
                    p += k;
                    while (newline() || peek() == ' ' || peek() == '\t') {
                        if (peek() == ' ' || peek() == '\t')
                            p++;
                    }
                    continue;
                }
                escape(out);
                continue;
            }
            if (toml_control(static_cast<unsigned char>(c)))
                fail("a control character in a string", p);
            out += char(c);
            p++;
        }
    }

    std::string_view s;
    size_t p = 0;
    TomlDocument& d;
    TomlIndex current = TomlDocument::root;
};

} // namespace

TomlDocument TomlDocument::parse(std::string_view text)
{
    TomlDocument document;
    Parser(text, document).run();
    return document;
}

std::pair<int, int> TomlDocument::place(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; i++) {
        if (text[i] == '\n')
            line++, column = 1;
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            column++;
    }
    return { line, column };
}

