#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A TOML document read and written without recursion: every table and array
// lives in one store and refers to its members by index, so that deep keys
// and nested arrays cost heap, never stack, and the time stays linear in the
// text. The depth of a key and of nested values, and the number of tables
// and values, are capped far above what any settings file needs, since each
// costs a node. Comments and the order of
// keys are not kept: tables are written with their keys in byte order.

struct TomlError : std::runtime_error {
    TomlError(const std::string& what, int line, int column) : std::runtime_error(what), line(line), column(column) {}
    int line;
    int column;
};

enum class TomlKind : uint8_t { table, array, string, integer, floating, boolean, datetime };

using TomlIndex = uint32_t;

struct TomlNode {
    TomlKind kind = TomlKind::table;
    // A table written { ... } or inside such a table: it cannot be extended.
    bool inline_table = false;
    // A table named by a header ([a]), or made by a dotted key (a.b = 1):
    // neither may be defined a second time.
    bool defined = false;
    bool dotted = false;
    // An array made by [[a]] headers, which later headers extend.
    bool table_array = false;
    uint16_t depth = 0;  // under the root
    uint32_t offset = 0; // where the text defines it, for messages
    int64_t integer = 0;
    double floating = 0;
    bool boolean = false;
    std::string text;                         // a string's value, a date-time as written
    std::map<std::string, TomlIndex> members; // a table's
    std::vector<TomlIndex> elements;          // an array's
};

class TomlDocument {
public:
    static constexpr TomlIndex root = 0;
    // The deepest a table or value lies under the root: the most parts of a
    // key, a table's name and the key in it, and of nested arrays and inline
    // tables.
    static constexpr size_t max_depth = 1000;
    // And the most tables and values: each costs some hundred bytes, so that
    // this bounds what a file of the largest size costs to a few dozen MiB.
    static constexpr size_t max_nodes = size_t(1) << 17;

    TomlDocument();
    // Throws TomlError with the 1-based line and column of the fault.
    static TomlDocument parse(std::string_view text);
    // The 1-based line and column of a byte offset of `text`.
    static std::pair<int, int> place(std::string_view text, size_t offset);

    size_t size() const { return fNodes.size(); }
    const TomlNode& node(TomlIndex i) const { return fNodes[i]; }
    TomlNode& node(TomlIndex i) { return fNodes[i]; }
    // The member `key` of table `table`, or nullptr.
    const TomlNode* find(TomlIndex table, const std::string& key) const;
    TomlIndex find_index(TomlIndex table, const std::string& key) const;

    // Sets `key` of `table` to a new node of `kind` (replacing any earlier
    // member) and returns it; an earlier member's nodes are left unreachable.
    TomlIndex assign(TomlIndex table, const std::string& key, TomlKind kind);
    TomlIndex append(TomlIndex array, TomlKind kind);
    // A node in no table or array yet.
    TomlIndex add_detached(TomlKind kind);
    void erase(TomlIndex table, const std::string& key) { fNodes[table].members.erase(key); }

    // The whole document: values of a table first, then its tables, each
    // under its header, with a blank line before each header. Empty for an
    // empty document.
    std::string text() const;
    // A key as it is written: bare when it can be, else quoted.
    static std::string key_text(const std::string& key);
    // One value as it is written after "key = ".
    std::string value_text(TomlIndex value) const;

private:
    // Grown in blocks, never moved and copied to grow.
    std::deque<TomlNode> fNodes;
};
