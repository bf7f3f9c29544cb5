/*
 * Stores a TOML document as a vector of nodes that refer to each other by index, and writes it
 * back as text. Node 0 is the root table; assign and append add a node at the end and link it into
 * its parent. text() writes tables and arrays of tables under headers and leaves each other member
 * to value_text, which writes it on one line. Both keep an explicit stack of frames, so nesting
 * depth costs heap and not call stack. Any call that adds a node can move the vector, so
 * references to nodes must not be held across it.
 */
#include "settings/toml_text.h"

#include <charconv>
#include <cmath>

#include "settings/toml_characters.h"

namespace {

// A literal string has no escapes, so a single quote or a control character forces the quoted form
// of append_basic.
bool literal_safe(const std::string& s)
{
    for (const char c : s) {
        if (c == '\'' || toml_control(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

void append_basic(std::string& out, const std::string& s)
{
    out += '"';
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            // The cast keeps bytes from 0x80 up from being passed as negative numbers where char
            // is signed.
            if (toml_control(static_cast<unsigned char>(c))) {
                static constexpr char hex[] = "0123456789ABCDEF";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void append_key(std::string& out, const std::string& key)
{
    // An empty key has no bare form and is written as "".
    bool bare = !key.empty();
    for (const char c : key)
        bare = bare && toml_bare_key_character(c);
    if (bare)
        out += key;
    else
        append_basic(out, key);
}

void append_scalar(std::string& out, const TomlNode& n)
{
    switch (n.kind) {
    case TomlKind::string:
        if (literal_safe(n.text))
            out += '\'' + n.text + '\'';
        else
            append_basic(out, n.text);
        break;
    case TomlKind::integer: out += std::to_string(n.integer); break;
    case TomlKind::floating: {
        // NaN and infinity are dealt with before to_chars, as they would otherwise get ".0"
        // appended.
        if (std::isnan(n.floating)) {
            out += std::signbit(n.floating) ? "-nan" : "nan";
            break;
        }
        if (std::isinf(n.floating)) {
            out += n.floating < 0 ? "-inf" : "inf";
            break;
        }
        char text[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, which fits well within the buffer.
        const auto end = std::to_chars(text, text + sizeof text, n.floating).ptr;
        const std::string_view written(text, size_t(end - text));
        out += written;
        // 3.0 is written as "3" and would be read back as an integer, so it becomes "3.0". A text
        // such as "1e+22" is already a float.
        if (written.find_first_of(".e") == std::string_view::npos)
            out += ".0";
        break;
    }
    case TomlKind::boolean: out += n.boolean ? "true" : "false"; break;
    case TomlKind::datetime: out += n.text; break;
    // Nothing to write here: value_text handles both kinds itself and calls this for the others.
    case TomlKind::table:
    case TomlKind::array: break;
    }
}

// Written under a header of its own rather than as a value.
bool section_node(const TomlNode& n) { return (n.kind == TomlKind::table && !n.inline_table) || n.table_array; }

} // namespace

// Creates the root; a new node is a table by default.
TomlDocument::TomlDocument() { fNodes.emplace_back(); }

// Returns root for a missing key. That cannot be mistaken for a member, as the root is created
// first and assign only links nodes added later.
TomlIndex TomlDocument::find_index(TomlIndex table, const std::string& key) const
{
    const auto& members = fNodes[table].members;
    const auto found = members.find(key);
    return found == members.end() ? root : found->second;
}

const TomlNode* TomlDocument::find(TomlIndex table, const std::string& key) const
{
    const TomlIndex i = find_index(table, key);
    return i == root ? nullptr : &fNodes[i];
}

TomlIndex TomlDocument::add_detached(TomlKind kind)
{
    fNodes.emplace_back();
    fNodes.back().kind = kind;
    return TomlIndex(fNodes.size() - 1);
}

TomlIndex TomlDocument::assign(TomlIndex table, const std::string& key, TomlKind kind)
{
    // The node is added before the table is looked up, because growing the vector would invalidate
    // a reference to the table.
    const TomlIndex i = add_detached(kind);
    fNodes[table].members.insert_or_assign(key, i);
    return i;
}

TomlIndex TomlDocument::append(TomlIndex array, TomlKind kind)
{
    const TomlIndex i = add_detached(kind);
    fNodes[array].elements.push_back(i);
    return i;
}

std::string TomlDocument::key_text(const std::string& key)
{
    std::string out;
    append_key(out, key);
    return out;
}

// Writes a value depth first. A table with a = [1, 2] gives "{ a = [ 1, 2 ] }": each opening
// bracket pushes a frame, and the frame writes its closing bracket once its members run out.
std::string TomlDocument::value_text(TomlIndex value) const
{
    struct Frame {
        TomlIndex node;
        size_t next = 0;
        std::map<std::string, TomlIndex>::const_iterator member;
    };
    std::string out;
    std::vector<Frame> stack;
    // Writes a scalar or an empty container whole; a container with members is only opened here,
    // and the loop below finishes it.
    const auto start = [&](TomlIndex i) {
        const TomlNode& n = fNodes[i];
        if (n.kind == TomlKind::array) {
            out += n.elements.empty() ? "[]" : "[ ";
            if (!n.elements.empty())
                stack.push_back({ i, 0, {} });
        } else if (n.kind == TomlKind::table) {
            out += n.members.empty() ? "{}" : "{ ";
            if (!n.members.empty())
                stack.push_back({ i, 0, n.members.begin() });
        } else {
            append_scalar(out, n);
        }
    };
    start(value);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const TomlNode& n = fNodes[f.node];
        if (n.kind == TomlKind::array) {
            if (f.next == n.elements.size()) {
                out += " ]";
                stack.pop_back();
                continue;
            }
            if (f.next > 0)
                out += ", ";
            // The position is advanced before start runs, since start may push a frame and so
            // invalidate f.
            start(n.elements[f.next++]);
            continue;
        }
        if (f.member == n.members.end()) {
            out += " }";
            stack.pop_back();
            continue;
        }
        if (f.member != n.members.begin())
            out += ", ";
        // key and index refer to the map's entry and not to the frame, so they outlast the step of
        // the iterator.
        const auto& [key, index] = *f.member++;
        append_key(out, key);
        out += " = ";
        start(index);
    }
    return out;
}

// Writes the root's values, then walks the sections depth first, keeping the dotted name of the
// current one in path.
std::string TomlDocument::text() const
{
    std::string out;
    const auto values = [&](TomlIndex table) {
        for (const auto& [key, index] : fNodes[table].members) {
            // Sections are left for the walk below. Written in between, their headers would claim
            // the values that follow.
            if (section_node(fNodes[index]))
                continue;
            append_key(out, key);
            out += " = " + value_text(index) + "\n";
        }
    };
    // Each frame walks a table's members or an array of tables' elements;
    // `path` holds the frame's name for its children to extend.
    struct Frame {
        TomlIndex node;
        size_t path_length;
        size_t next = 0;
        std::map<std::string, TomlIndex>::const_iterator member;
    };
    std::string path;
    const auto header = [&](const char* open, const char* close) {
        if (!out.empty())
            out += "\n";
        out += open + path + close + "\n";
    };
    values(root);
    std::vector<Frame> stack { { root, 0, 0, fNodes[root].members.begin() } };
    while (!stack.empty()) {
        Frame& f = stack.back();
        const TomlNode& n = fNodes[f.node];
        // Cuts off what the previous child added, so that after "a.b" the next child of "a" starts
        // from "a" again.
        path.resize(f.path_length);
        if (n.table_array) {
            if (f.next == n.elements.size()) {
                stack.pop_back();
                continue;
            }
            // Every element repeats the array's own name, so its frame keeps the same path length.
            const TomlIndex element = n.elements[f.next++];
            header("[[", "]]");
            values(element);
            stack.push_back({ element, path.size(), 0, fNodes[element].members.begin() });
            continue;
        }
        if (f.member == n.members.end()) {
            stack.pop_back();
            continue;
        }
        const auto& [key, index] = *f.member++;
        const TomlNode& child = fNodes[index];
        if (!section_node(child))
            continue;
        // Members of the root have no name in front of them and so get no dot.
        if (!path.empty())
            path += '.';
        append_key(path, key);
        if (child.table_array) {
            stack.push_back({ index, path.size(), 0, {} });
            continue;
        }
        // A header is needed for a table with values of its own, and for an empty one, which would
        // otherwise vanish. A table holding only sections gets none: "[a.b]" alone implies "a".
        bool has_values = child.members.empty();
        for (const auto& member : child.members)
            has_values = has_values || !section_node(fNodes[member.second]);
        if (has_values) {
            header("[", "]");
            values(index);
        }
        // Pushed even when no header was written, so that the sections inside are still reached.
        stack.push_back({ index, path.size(), 0, child.members.begin() });
    }
    return out;
}
