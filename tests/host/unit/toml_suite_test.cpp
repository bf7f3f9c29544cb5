/*
 * Turns each file of the suite into a test of its own and compares documents as JSON. For a valid
 * file, expected_form() rewrites the suite's JSON and document_form() builds the same shape from
 * the parsed document, both using float_text() and datetime_text(), so that two spellings of one
 * value compare equal. The document is then written out, parsed again and compared with the same
 * expectation. An invalid file has only to raise TomlError, and files in known_exclusions are
 * skipped in both groups.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_text.h"
#include "settings/toml_text.h"

// The TOML compliance suite's files, as Debian ships them: every valid one
// reads as its JSON says, and reads so again once written back; every
// invalid one is refused.

namespace {

using nlohmann::json;

const std::filesystem::path suite_dir = TOML_SUITE_DIR;

// Files whose expectation the settings document cannot meet, with why.
const std::map<std::string, std::string> known_exclusions {
    { "valid/string/escape-esc.toml", "\\e is an escape of TOML 1.1; the reader follows TOML 1.0" },
};

// Paths are kept relative to suite_dir, as in "valid/string/escape-esc.toml": the keys of
// known_exclusions have that form, and the tests join them to suite_dir again.
std::vector<std::string> suite_files(const char* kind)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite_dir / kind)) {
        if (entry.path().extension() == ".toml")
            files.push_back(std::filesystem::relative(entry.path(), suite_dir).string());
    }
    // A directory is walked in no set order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// GoogleTest takes only letters, digits and underscores in a name, so
// "valid/string/escape-esc.toml" becomes "string_escape_esc". Two files that differ only in
// punctuation would get the same name, which GoogleTest refuses.
std::string case_name(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(info.param.find('/') + 1);
    name = name.substr(0, name.size() - std::string(".toml").size());
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

std::string float_text(double v)
{
    // The sign of a NaN is dropped, so nan and -nan compare equal.
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    // The suite's JSON writes -0.0 as 0.
    if (v == 0)
        return "0";
    // 17 significant digits tell any two doubles apart, and the longest such text, with sign,
    // point and exponent, stays well under 40 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A date-time as one form: upper-case T and Z, no trailing zeros in its
// fraction of a second.
std::string datetime_text(std::string text)
{
    for (char& c : text) {
        if (c == 't' || c == ' ')
            c = 'T';
        if (c == 'z')
            c = 'Z';
    }
    const size_t dot = text.find('.');
    if (dot != std::string::npos) {
        size_t end = dot + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            end++;
        // In "07:32:00.500" the point is at 8 and the digits end at 12; last moves back to 10 and
        // two zeros go, leaving ".5". With ".000" last reaches the digit after the point, so the
        // point goes as well. An offset after the digits is kept.
        size_t last = end;
        while (last > dot + 1 && text[last - 1] == '0')
            last--;
        text.erase(last == dot + 1 ? dot : last, end - (last == dot + 1 ? dot : last));
    }
    return text;
}

// Tells the four types apart by shape: a hyphen at index 4 means a date, a colon means a time.
std::string datetime_type(const std::string& text)
{
    const bool date = text.size() >= 10 && text[4] == '-';
    const bool time = text.find(':') != std::string::npos;
    if (!date)
        return "time-local";
    if (!time)
        return "date-local";
    // The ten characters of the date are skipped, or their hyphens would pass for the minus of an
    // offset such as -07:00.
    const std::string rest = text.substr(10);
    return rest.find_first_of("Zz+") != std::string::npos || rest.find('-') != std::string::npos ? "datetime"
                                                                                                 : "datetime-local";
}

json scalar(const std::string& type, const std::string& value) { return { { "type", type }, { "value", value } }; }

// The suite's JSON with each value in the form above.
json expected_form(const json& j)
{
    if (j.is_array()) {
        json out = json::array();
        for (const json& e : j)
            out.push_back(expected_form(e));
        return out;
    }
    // A tagged value, not a table: a table with keys named type and value would hold objects
    // there, not a string.
    if (j.is_object() && j.size() == 2 && j.contains("type") && j.contains("value") && j["value"].is_string()) {
        const std::string type = j["type"], value = j["value"];
        // Floats are compared by value: "1e3" and "1000.0" both become "1000".
        if (type == "float")
            return scalar(type, float_text(std::strtod(value.c_str(), nullptr)));
        if (type.rfind("datetime", 0) == 0 || type.find("-local") != std::string::npos)
            return scalar(type, datetime_text(value));
        return j;
    }
    json out = json::object();
    for (const auto& [key, value] : j.items())
        out[key] = expected_form(value);
    return out;
}

// Nodes refer to their members and elements by index into the document, so the walk passes the
// document along and recurses once per level of nesting.
json document_form(const TomlDocument& d, TomlIndex i)
{
    const TomlNode& n = d.node(i);
    switch (n.kind) {
    case TomlKind::table: {
        json out = json::object();
        for (const auto& [key, member] : n.members)
            out[key] = document_form(d, member);
        return out;
    }
    case TomlKind::array: {
        json out = json::array();
        for (const TomlIndex e : n.elements)
            out.push_back(document_form(d, e));
        return out;
    }
    case TomlKind::string: return scalar("string", n.text);
    case TomlKind::integer: return scalar("integer", std::to_string(n.integer));
    case TomlKind::floating: return scalar("float", float_text(n.floating));
    case TomlKind::boolean: return scalar("bool", n.boolean ? "true" : "false");
    case TomlKind::datetime: return scalar(datetime_type(n.text), datetime_text(n.text));
    }
    return {};
}

class ValidToml : public testing::TestWithParam<std::string> {};

TEST_P(ValidToml, ReadsAndWritesBackAsTheSuiteSays)
{
    const std::string& file = GetParam();
    if (const auto excluded = known_exclusions.find(file); excluded != known_exclusions.end())
        GTEST_SKIP() << excluded->second;
    std::filesystem::path expectation = suite_dir / file;
    expectation.replace_extension(".json");
    // Prepared outside the try, so the handler below speaks only of TOML that was refused.
    const json expected = expected_form(json::parse(read_file(expectation)));
    try {
        const TomlDocument document = TomlDocument::parse(read_file(suite_dir / file));
        EXPECT_EQ(document_form(document, TomlDocument::root), expected);
        const std::string written = document.text();
        // Parsed inside the same try, so written text that the reader refuses is also reported
        // with its line and column.
        EXPECT_EQ(document_form(TomlDocument::parse(written), TomlDocument::root), expected) << written;
    } catch (const TomlError& e) {
        ADD_FAILURE() << "refused at " << e.line << ":" << e.column << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, ValidToml, testing::ValuesIn(suite_files("valid")), case_name);

class InvalidToml : public testing::TestWithParam<std::string> {};

TEST_P(InvalidToml, IsRefused)
{
    const std::string& file = GetParam();
    if (const auto excluded = known_exclusions.find(file); excluded != known_exclusions.end())
        GTEST_SKIP() << excluded->second;
    // An exception of another type fails the test too: a refusal has to come as TomlError.
    EXPECT_THROW(TomlDocument::parse(read_file(suite_dir / file)), TomlError);
}

INSTANTIATE_TEST_SUITE_P(Suite, InvalidToml, testing::ValuesIn(suite_files("invalid")), case_name);

} // namespace
