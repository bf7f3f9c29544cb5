/*
 * Parses TOML text in a single forward pass into the nodes of a TomlDocument, which refer to each
 * other by index. Each line is either a header, which chooses the table `current`, or a key with
 * its value, which goes into that table. Arrays and inline tables are read with an explicit stack,
 * so nesting in the text does not deepen the call stack. Flags left on the nodes tell later lines
 * which tables may still be extended. The first fault throws TomlError with its line and column,
 * so a caller gets a complete document or none.
 */
#include "settings/toml_text.h"

#include <algorithm>
#include <charconv>

#include "settings/toml_characters.h"
#include "settings/toml_scalars.h"

namespace {

// A string may end in quotes of its own: five in a row are two of content and the closing three,
// and six are refused.
constexpr size_t max_quotes_at_close = 5; // two of the content's, then three

// Holds a view of the text and a reference to the document, so both must outlive it. Reading
// functions take `p` at the first byte of their item and leave it just past the last.
class Parser {
public:
    Parser(std::string_view text, TomlDocument& document) : s(text), d(document) {}

    void run()
    {
        // Checked before anything else, because the rest goes byte by byte: in valid UTF-8 no byte
        // of a longer character equals an ASCII quote, bracket or line end.
        if (const size_t bad = toml_invalid_utf8(s); bad != std::string_view::npos)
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
        // Line and column are worked out only here, by scanning again from the start, so that
        // reading need not keep count of them.
        const auto [line, column] = TomlDocument::place(s, at);
        throw TomlError(what, line, column);
    }

    // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end of the text. As -1
    // equals no character, callers can compare without a bounds check.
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

    // Takes "\n" or "\r\n" and leaves anything else unread; a carriage return alone is not a line
    // end.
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
        // Stops before the '\n', which the caller reads as the line end. The '\r' of a "\r\n" is
        // passed over as part of the comment.
        for (p++; p < s.size() && s[p] != '\n'; p++) {
            if (toml_control(static_cast<unsigned char>(s[p])) && !(s[p] == '\r' && peek(1) == '\n'))
                fail("a control character in a comment", p);
        }
    }

    void end_of_line()
    {
        skip_whitespace();
        comment();
        // The end of the text also ends a line, so the last line needs no line end.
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

    // Splits a key at the dots outside quotes: a."b.c" gives the two parts a and b.c. A quoted
    // part may be empty, a bare one may not.
    std::vector<std::string> key()
    {
        std::vector<std::string> parts;
        const size_t start = p;
        for (;;) {
            // Tested before a further part is read, so exactly max_depth parts are still accepted.
            if (parts.size() == TomlDocument::max_depth)
                fail("a key of more than " + std::to_string(TomlDocument::max_depth) + " parts", start);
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

    // A node just made in `parent`, once the document's caps allow it. What
    // is written back names no deeper keys and nests no deeper than its
    // nodes lie.
    TomlIndex counted(TomlIndex made, TomlIndex parent, size_t where)
    {
        // Runs after the node was added, so the document can briefly hold one node over the cap;
        // the throw then abandons it.
        if (d.size() > TomlDocument::max_nodes)
            fail("more than " + std::to_string(TomlDocument::max_nodes) + " tables and values", where);
        const unsigned depth = d.node(parent).depth + 1u;
        if (depth > TomlDocument::max_depth)
            fail("tables and values nested more than " + std::to_string(TomlDocument::max_depth) + " deep", where);
        d.node(made).depth = uint16_t(depth);
        return made;
    }

    std::string quoted(const std::string& key) const { return "'" + TomlDocument::key_text(key) + "'"; }

    TomlIndex new_table(TomlIndex parent, const std::string& name, size_t where)
    {
        const TomlIndex t = counted(d.assign(parent, name, TomlKind::table), parent, where);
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
        // A header's name starts from the root, whichever table is current. Tables made on the way
        // are not marked `defined`, so [a] may still follow [a.b].
        TomlIndex t = TomlDocument::root;
        for (size_t i = 0; i + 1 < parts.size(); i++) {
            const TomlIndex next = d.find_index(t, parts[i]);
            // The root's index doubles as "not found", which is unambiguous because the root is a
            // member of no table.
            if (next == TomlDocument::root) {
                t = new_table(t, parts[i], start);
                continue;
            }
            const TomlNode& n = d.node(next);
            // A name that passes through an array of tables means its newest element: after two
            // [[a]] headers, [a.b] belongs to the second. The list is not empty, since the header
            // that makes it also appends an element.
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
                list = counted(d.assign(t, last, TomlKind::array), t, start);
                // Sets this list apart from an array written as a value: after a = [1], a header
                // [[a]] is refused.
                d.node(list).table_array = true;
                d.node(list).offset = uint32_t(start);
            } else if (!d.node(found).table_array) {
                fail(quoted(last) + " is already defined, not as an array of tables", start);
            }
            // Each [[a]] starts a new table, so the same keys can be used again under the next
            // one.
            current = counted(d.append(list, TomlKind::table), list, start);
            d.node(current).defined = true;
            return;
        }
        if (found == TomlDocument::root) {
            current = new_table(t, last, start);
        } else {
            TomlNode& n = d.node(found);
            // Only a table that headers passed through, and that has not had a header of its own,
            // can still get one. A second [a] is refused, and so is [a] after a.b = 1 at the root.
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
        // The '=' is required before any table is made, and `p` is then moved to the value's first
        // byte, where value() and scalar() expect it.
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
            // Dotted keys extend a table that they or a header's name made,
            // never one a header or braces define.
            TomlNode& n = d.node(next);
            // The last test keeps keys inside braces and keys outside them from extending each
            // other's tables.
            if (n.kind != TomlKind::table || n.defined || n.table_array || n.inline_table != in_inline)
                fail("the key " + quoted(parts[i]) + " is defined twice", start);
            // Also marks a table that a header's name made, which closes it to later headers:
            // after [a.b.c], writing b.x = 1 under [a] rules out [a.b].
            n.dotted = true;
            t = next;
        }
        // Duplicates are found before the value is read, so the emplace that follows in the
        // callers meets no existing key.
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
        const TomlIndex v = value(t);
        // Replaces the offset of the value with that of its key, so that a place reported for a
        // member is where its line's key starts. Elements of arrays keep their own.
        d.node(v).offset = uint32_t(start);
        d.node(t).members.emplace(std::move(name), v);
    }

    // A container's opening bracket: the new node, and its frame.
    struct Frame {
        TomlIndex node;
        bool array;
        bool separator_next = false; // a value was read: ',' or the end comes next
    };

    // Makes the node and pushes its frame but reads no contents; the loop in value() does that on
    // its later turns.
    TomlIndex open(std::vector<Frame>& stack, TomlIndex parent)
    {
        const bool array = s[p] == '[';
        const TomlIndex n = counted(d.add_detached(array ? TomlKind::array : TomlKind::table), parent, p);
        p++;
        d.node(n).inline_table = !array;
        stack.push_back({ n, array });
        return n;
    }

    // One value, containers read with a stack of their own.
    TomlIndex value(TomlIndex parent)
    {
        if (peek() != '[' && peek() != '{')
            return scalar(parent);
        std::vector<Frame> stack;
        const TomlIndex result = open(stack, parent);
        while (!stack.empty()) {
            // A copy, because open() pushes onto the vector and may move its frames. Changes
            // therefore go through stack.back().
            const Frame f = stack.back();
            if (f.array) {
                skip_blank();
                if (f.separator_next && peek() == ',') {
                    p++;
                    stack.back().separator_next = false;
                } else if (peek() == ']') {
                    // Also reached straight after a comma, so [1, 2,] is accepted. In [,] the
                    // comma is taken for the start of a value, and scalar() refuses it.
                    p++;
                    stack.pop_back();
                } else if (f.separator_next) {
                    fail("expected ',' or ']' after a value of the array", p);
                } else {
                    // Set before the value is read: once open() has pushed a nested frame, back()
                    // would be the wrong one.
                    stack.back().separator_next = true;
                    const bool nested = peek() == '[' || peek() == '{';
                    const TomlIndex e = nested ? open(stack, f.node) : scalar(f.node);
                    d.node(f.node).elements.push_back(e);
                }
                continue;
            }
            // Skips only spaces and tabs, unlike the array branch, so a line end between the
            // entries of an inline table is an error.
            skip_whitespace();
            if (f.separator_next && peek() == ',') {
                p++;
                skip_whitespace();
                if (peek() == '}')
                    fail("a ',' before the end of an inline table", p);
                stack.back().separator_next = false;
            } else if (peek() == '}' && (f.separator_next || d.node(f.node).members.empty())) {
                p++;
                // Closes the table to dotted keys: in { a = { b = 1 }, a.c = 2 } the second key is
                // refused because a is already defined.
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
                const TomlIndex v = nested ? open(stack, t) : scalar(t);
                d.node(v).offset = uint32_t(start);
                // A nested container is entered under its name while still empty. Its contents are
                // added later through its index, so the entry need not be touched again.
                d.node(t).members.emplace(std::move(name), v);
            }
        }
        return result;
    }

    TomlIndex scalar(TomlIndex parent)
    {
        const size_t start = p;
        TomlNode n;
        // Three quotes are tested before one; otherwise """a""" would be read as an empty string
        // with text after it.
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
            // Whatever follows the word is left to the caller, so "truer" fails there for want of
            // a separator or line end.
            p += n.boolean ? 4 : 5;
        } else {
            number_or_datetime(n);
        }
        const TomlIndex i = d.add_detached(n.kind);
        std::swap(d.node(i), n);
        // Has to follow the swap, which would overwrite the depth that this sets.
        counted(i, parent, start);
        d.node(i).offset = uint32_t(start);
        return i;
    }

    void number_or_datetime(TomlNode& n)
    {
        const size_t start = p;
        const auto token_char = [](char c) {
            return toml_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '+' || c == '-'
                || c == '.' || c == ':';
        };
        // Takes the longest run of characters that a number or date could hold and judges it
        // whole, so 12abc is one faulty value and not 12 with something after it.
        while (p < s.size() && token_char(s[p]))
            p++;
        // A date and a time may be parted by a space.
        if (p - start == 10 && toml_date(s.substr(start, 10)) && peek() == ' ' && p + 3 < s.size()
            && toml_digit(s[p + 1]) && toml_digit(s[p + 2]) && s[p + 3] == ':') {
            // Reached only when two digits and a colon follow the space: 2024-05-27 07:32:00
            // becomes one token of 19 characters, while a date followed by a space and a comment
            // ends at ten.
            p++;
            while (p < s.size() && token_char(s[p]))
                p++;
        }
        const std::string_view token = s.substr(start, p - start);
        if (token.empty())
            fail("expected a value", start);
        const std::string fault = toml_number_or_datetime(token, n);
        if (!fault.empty())
            fail(fault, start);
    }

    void escape(std::string& out)
    {
        const size_t start = p++;
        const int c = peek();
        // Steps past the letter even at the end of the text, where `p` then lies beyond it; that
        // case goes to the default branch, which throws.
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
            const char* first = s.data() + std::min(p, s.size());
            const auto r = std::from_chars(first, s.data() + std::min(p + width, s.size()), v, 16);
            if (r.ptr != s.data() + p + width || r.ec != std::errc())
                fail("expected " + std::to_string(width) + " hexadecimal digits after \\" + char(c), start);
            // Surrogates are refused even in pairs, as they have no UTF-8 form; a character above
            // U+FFFF needs the eight-digit \U.
            if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                fail("the escape is not a Unicode scalar value", start);
            p += width;
            toml_append_utf8(out, v);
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
            // Reported at the opening quote, which is where an unclosed string is easiest to find.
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
        // Finds whichever comes first, the closing quote or a line end. Backslashes have no
        // meaning here and stay in the text.
        const size_t end = s.find_first_of("'\n", p);
        if (end == std::string_view::npos || s[end] != '\'')
            fail("the string is not closed on its line", start);
        for (size_t i = p; i < end; i++) {
            if (toml_control(static_cast<unsigned char>(s[i])))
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
            // One or two quotes followed by something else fail this test and are added as
            // ordinary characters further down.
            if (c == quote && peek(1) == quote && peek(2) == quote) {
                size_t n = 3;
                while (peek(n) == quote)
                    n++;
                if (n > max_quotes_at_close)
                    fail("too many quotes at the end of a string", p);
                // Quotes beyond three belong to the content: """a""""" has five at its end and
                // yields a"".
                out.append(n - 3, quote);
                p += n;
                return out;
            }
            if (newline()) {
                // Both kinds of line end become "\n", so the value does not depend on how the
                // file's lines end.
                out += '\n';
                continue;
            }
            if (basic && c == '\\') {
                // A backslash at the end of a line removes the line end and
                // the whitespace after it.
                size_t k = 1;
                while (peek(k) == ' ' || peek(k) == '\t')
                    k++;
                // Spaces may stand between the backslash and the line end. Without a line end
                // after them, `p` has not moved and escape() judges the backslash.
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

    // The reader's state, short-named as its every line uses it.
    std::string_view s;                     // NOLINT(readability-identifier-naming)
    size_t p = 0;                           // NOLINT(readability-identifier-naming)
    TomlDocument& d;                        // NOLINT(readability-identifier-naming)
    // Stays at the root until the first header, so keys above it become members of the root.
    TomlIndex current = TomlDocument::root; // NOLINT(readability-identifier-naming)
};

} // namespace

// The offsets kept in the nodes are byte positions in `text`, so place() must be given the same
// text to turn them into lines and columns.
TomlDocument TomlDocument::parse(std::string_view text)
{
    TomlDocument document;
    Parser(text, document).run();
    return document;
}

std::pair<int, int> TomlDocument::place(std::string_view text, size_t offset)
{
    // An offset at or past the end gives the place just after the last character.
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; i++) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so columns count
        // code points: in "é = x" the x is at offset 5 and column 5.
        if (text[i] == '\n')
            line++, column = 1;
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            column++;
    }
    return { line, column };
}
