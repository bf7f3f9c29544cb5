#include <gtest/gtest.h>

#include "settings/toml_guard.h"

namespace {

// Where the TOML library would classify a character it cannot, the guard
// finds it; where it reads the character as string content, it lets it be.
TEST(TomlGuard, FindsWhatTheParserCannotClassify)
{
    struct Case {
        const char* text;
        int line; // 0: nothing found
        int column;
    };
    const Case cases[] = {
        { "title = \"caf\xc3\xa9\"\n", 0, 0 },
        { "title = 'caf\xc3\xa9' # d\xc3\xa9j\xc3\xa0\n", 0, 0 },
        { "# \xc3\xa9\n\"caf\xc3\xa9\" = 1\n", 2, 5 },
        { "a = 1\xc3\xa9\n", 1, 6 },
        { "a = 1\"\xc3\xa9\"\n", 1, 7 },
        { "a = 6\"x\"=\"\xc3\xa9\"\n", 1, 11 },
        { "a = [\"\xc3\xa9\"]\n", 1, 7 },
        { "a = \"\"\"x\\\n\xc3\xa9\"\"\"\n", 2, 1 },
        { "a = \"\"\"x\"\"\"\"\" # \xc3\xa9\n", 0, 0 },
        { "n=[[\"\"\"gf\\f\"=-#wa\"\"\"\xef\xbb\xbe ]''", 1, 21 },
        { "\xef\xbb\xbd a = 1\n", 1, 1 },
        { "a = \"\xe3\x80\x80\" \xe3\x80\x80\n", 0, 0 }, // U+3000 is whitespace to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = unsafe_character(c.text);
        if (c.line == 0) {
            EXPECT_FALSE(found) << found->line << ":" << found->column;
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->line, c.line);
        EXPECT_EQ(found->column, c.column);
    }
}

} // namespace
