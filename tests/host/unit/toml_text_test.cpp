/*
 * Tests the TOML reader and writer with tables of small documents and with documents built up to
 * the limits. Rewritten cases go through parse and text() and are compared with the exact output;
 * Refused cases have to raise TomlError at a given line and column. Deep cases run on a thread
 * with a small stack, so that recursion by depth would show as a crash. The last test builds texts
 * one step over max_depth or max_nodes and checks where each is turned away.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "settings/toml_text.h"

namespace {

struct Rewritten {
    // Also the name of the test in GoogleTest, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string text;
    std::string written; // how the program writes the document back
};

// Valid documents, each written back in the one form the program writes,
// which reads back as itself.
class TomlRewrite : public testing::TestWithParam<Rewritten> {};

TEST_P(TomlRewrite, WritesTheDocumentBackInItsOneForm)
{
    const Rewritten& c = GetParam();
    const std::string written = TomlDocument::parse(c.text).text();
    EXPECT_EQ(written, c.written);
    // Writing has to settle after one pass, or a file would change each time it is saved.
    EXPECT_EQ(TomlDocument::parse(written).text(), written);
}

// The written form sorts keys by their bytes, puts a table's values before its subtables and gives
// no header to a table that holds only subtables, though an empty table keeps its own. Strings
// take single quotes unless they hold a single quote or a newline. In MultiLineStrings the five
// closing quotes are two of text and three that end the string, and the backslash swallows the
// line break and the spaces after it.
INSTANTIATE_TEST_SUITE_P(Documents, TomlRewrite,
    testing::Values(Rewritten { "Empty", "# nothing\n\n", "" },
        Rewritten { "SortedWithFloatsAndStrings",
            "[M]\nz = 1\ngravity = -6e0\n"
            "title = \"a 'b'\"\nname = \"x\\ty\"\nf = 1e3\n",
            "[M]\nf = 1000.0\ngravity = -6.0\nname = 'x\ty'\ntitle = \"a 'b'\"\nz = 1\n" },
        Rewritten { "Numbers",
            "a = 0x1F\nb = 0o17\nc = 0b101\nd = 1_000\ne = +inf\nf = -nan\ng = 5e-324\nh = -0.0\ni = 17e-0193\n",
            "a = 31\nb = 15\nc = 5\nd = 1000\ne = inf\nf = -nan\ng = 5e-324\nh = -0.0\ni = 1.7e-192\n" },
        Rewritten { "QuotedKeys", "\"caf\xc3\xa9\" = 1\n\"A'1\" = 2\n'' = 3\n\"a.b\" = 4\n",
            "\"\" = 3\n\"A'1\" = 2\n\"a.b\" = 4\n\"caf\xc3\xa9\" = 1\n" },
        Rewritten { "DottedKeysAndSubtables", "a.b.c = 1\n[t]\nx.y = 2\n[t.x.z]\nw = 3\n",
            "[a.b]\nc = 1\n\n[t.x]\ny = 2\n\n[t.x.z]\nw = 3\n" },
        Rewritten { "InlineAndArrays", "a = { b = [1, [2, 3], {c = \"d\"}], e = {} }\nf = [\n  1, # one\n  2,\n]\n",
            "a = { b = [ 1, [ 2, 3 ], { c = 'd' } ], e = {} }\nf = [ 1, 2 ]\n" },
        Rewritten { "ArraysOfTables", "[[p]]\nn = 1\n[p.q]\nr = 2\n[[p]]\nn = 3\n",
            "[[p]]\nn = 1\n\n[p.q]\nr = 2\n\n[[p]]\nn = 3\n" },
        Rewritten { "MultiLineStrings", "a = \"\"\"\none \\\n   two\"\"\"\"\"\nb = '''\nx\r\ny'''\n",
            "a = 'one two\"\"'\nb = \"x\\ny\"\n" },
        Rewritten { "DatesAsWritten", "d = 1979-05-27\nt = 07:32:00.5\ndt = 1979-05-27 07:32:00-07:00\n",
            "d = 1979-05-27\ndt = 1979-05-27 07:32:00-07:00\nt = 07:32:00.5\n" },
        Rewritten { "DottedKeysExtendImplicitTables", "[M.extra.deep]\nk = 1\n[M]\nextra.more = 1\n",
            "[M.extra]\nmore = 1\n\n[M.extra.deep]\nk = 1\n" },
        Rewritten { "EmptyTableKept", "[Other]\n[M]\nk = true\n", "[M]\nk = true\n\n[Other]\n" }),
    [](const testing::TestParamInfo<Rewritten>& info) { return info.param.name; });

// Lines and columns count from 1. TomlCaps uses the same type, with the name as a trace label.
struct Refused {
    const char* name;
    std::string text;
    int line;
    int column;
};

// Text that is not TOML, refused with the place of the fault.
class TomlRefusal : public testing::TestWithParam<Refused> {};

TEST_P(TomlRefusal, NamesTheLineAndColumn)
{
    const Refused& c = GetParam();
    try {
        TomlDocument::parse(c.text);
        // Reached only when the parse raises nothing, which is itself the failure.
        ADD_FAILURE() << "read";
    } catch (const TomlError& e) {
        EXPECT_EQ(e.line, c.line) << e.what();
        EXPECT_EQ(e.column, c.column) << e.what();
    }
}

// Columns count characters, not bytes: in CharacterAfterAccent the x is the 8th character but the
// 9th byte. An unclosed string is reported at its opening quote, a bad character inside a string
// at that character, and an unclosed array where the text ends. IntegerOverflow is 2^63, one more
// than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Faults, TomlRefusal,
    testing::Values(Refused { "DuplicateKey", "a = 1\na = 2\n", 2, 1 },
        Refused { "TableTwice", "[t]\n[u]\n[t]\n", 3, 1 },
        Refused { "DottedThenHeader", "[t]\na.b = 1\n[t.a]\n", 3, 1 },
        Refused { "InlineExtended", "a = {}\n[a]\n", 2, 1 }, Refused { "ValueAsTable", "a = 1\na.b = 2\n", 2, 1 },
        Refused { "NoValue", "a =\n", 1, 4 }, Refused { "TwoOnALine", "a = 1 b = 2\n", 1, 7 },
        Refused { "BadNumber", "[x]\nn = 01\n", 2, 5 },
        Refused { "IntegerOverflow", "n = 9223372036854775808\n", 1, 5 },
        Refused { "FloatOverflow", "n = 1e400\n", 1, 5 }, Refused { "BadDate", "d = 2023-02-29\n", 1, 5 },
        Refused { "UnclosedString", "s = \"abc\n", 1, 5 }, Refused { "ControlInString", "s = 'a\x01'\n", 1, 7 },
        Refused { "CarriageReturnInLiteral", "s = 'a\r'\n", 1, 7 },
        Refused { "DottedKeysExtendADefinedTable", "[M.extra]\n[M]\nextra.more = 1\n", 3, 1 },
        Refused { "BadEscape", "s = \"\\q\"\n", 1, 6 }, Refused { "Surrogate", "s = \"\\uD800\"\n", 1, 6 },
        Refused { "InvalidUtf8", "# \xc3\n", 1, 3 }, Refused { "LoneCarriageReturn", "a = 1\r", 1, 6 },
        Refused { "TrailingCommaInline", "a = { b = 1, }\n", 1, 14 }, Refused { "UnclosedArray", "a = [1, 2\n", 2, 1 },
        Refused { "CharacterAfterAccent", "\"caf\xc3\xa9\" x = 1\n", 1, 8 }),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

// Runs `work` on a thread with a stack of `bytes`, so that recursion per
// part of the text would overflow it.
void on_small_stack(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // A lambda without captures, since pthread_create() takes a plain function pointer; the work
    // reaches it through the argument.
    auto call = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&work)), 0);
    // The thread uses the caller's work by address, so it has to end before this function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

struct Deep {
    const char* name;
    // Gets a dotted key of max_depth - 1 parts; the cases that nest values ignore it and build
    // from deepest.
    std::function<std::string(const std::string& parts)> text;
};

// Keys, headers and values nested as deep as the reader takes: read, written
// and read again on a 256 KiB stack.
class TomlDepth : public testing::TestWithParam<Deep> {};

TEST_P(TomlDepth, CostsNoStack)
{
    // One part short: the value is one deeper than the last table.
    std::string parts = "a";
    // Starts at 2 because "a" is already one part: with a max_depth of 5 this gives a.a.a.a, four
    // parts, and the [M] above it or the k below it makes the fifth.
    for (size_t i = 2; i < TomlDocument::max_depth; i++)
        parts += ".a";
    const std::string text = GetParam().text(parts);
    std::string written, again;
    on_small_stack(256 << 10, [&] {
        const TomlDocument document = TomlDocument::parse(text);
        written = document.text();
        again = TomlDocument::parse(written).text();
    });
    // Also catches a thread that never ran: both strings would then be empty, and equal.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(again, written);
}

constexpr size_t deepest = TomlDocument::max_depth;

INSTANTIATE_TEST_SUITE_P(Structures, TomlDepth,
    testing::Values(Deep { "DottedKey", [](const std::string& parts) { return "[M]\n" + parts + " = 1\n"; } },
        Deep { "Header", [](const std::string& parts) { return "[" + parts + "]\nk = 1\n"; } },
        Deep { "NestedArrays",
            [](const std::string&) { return "a = " + std::string(deepest, '[') + std::string(deepest, ']') + "\n"; } },
        Deep { "NestedInlineTables",
            [](const std::string&) {
                std::string open, close;
                // One table fewer than deepest, since x is a key as well: for 3 the text is x =
                // {a={a=1}}, a path of three keys.
                for (size_t i = 1; i < deepest; i++)
                    open += "{a=", close += "}";
                return "x = " + open + "1" + close + "\n";
            } }),
    [](const testing::TestParamInfo<Deep>& info) { return info.param.name; });

// Past the caps, a file is refused at the part, the bracket or the value
// that goes over, before it costs more: memory stays a small multiple of the
// largest file.
TEST(TomlCaps, RefuseWhatGoesOver)
{
    std::string parts = "a"; // as many parts as a key can have
    for (size_t i = 1; i < TomlDocument::max_depth; i++)
        parts += ".a";
    // More values than fit, so the reader has to stop within the array, before its closing
    // bracket.
    std::string values = "a = [";
    for (size_t i = 0; i < TomlDocument::max_nodes; i++)
        values += "1,";
    // Value n stands at column 6 + 2 * (n - 1), after the five characters of "a = [". The root and
    // the array leave room for max_nodes - 2 values, so the first one over is number max_nodes -
    // 1. With a max_nodes of 5, three fit and the fourth is refused at column 12.
    const size_t last_value = 6 + 2 * (TomlDocument::max_nodes - 2); // the root and the array count too
    // A key or header with too many parts is refused where it starts. Under [M] a key of max_depth
    // parts is itself allowed, but its value lies one level too deep, so the place is the value:
    // the key's length, three characters for " = ", and one more. In Nesting, bracket n stands at
    // column 4 + n, and the first one over is number deepest + 1.
    const std::vector<Refused> cases {
        { "KeyParts", "[M]\n" + parts + ".a = 1\n", 2, 1 },
        { "HeaderParts", "[" + parts + ".a]\n", 1, 2 },
        { "KeyUnderAHeader", "[M]\n" + parts + " = 1\n", 2, int(parts.size() + 4) },
        { "Nesting", "a = " + std::string(deepest + 1, '[') + std::string(deepest + 1, ']') + "\n", 1,
            int(4 + deepest + 1) },
        { "Values", values + "]\n", 1, int(last_value) },
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TomlDocument::parse(c.text);
            ADD_FAILURE() << "read";
        } catch (const TomlError& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_EQ(e.column, c.column) << e.what();
        }
    }
}

} // namespace
