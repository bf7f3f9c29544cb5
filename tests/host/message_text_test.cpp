/*
 * Checks that a BMessage survives being written as text and read back, and that unreadable text is
 * refused with a useful error. The first two tests build a message in memory, pass it through
 * message_to_text and message_from_text, and look fields up in the result. The last gives
 * message_from_text one bad text after another and inspects the MessageTextError it throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "settings/message_text.h"

namespace {

TEST(MessageText, EveryTypeRoundTrips)
{
    BMessage m;
    // Two values under one name make an array in the message; index 1 is looked up at the end to
    // show that the second keeps its place.
    m.AddInt32("int", INT32_MIN);
    m.AddInt32("int", 7);
    m.AddInt64("long", INT64_MAX);
    m.AddBool("flag", true);
    m.AddString("name with space", "tab\t\"quote\" back\\slash\nnewline \x01 #hash");
    m.AddString("empty", "");
    const uint8 raw[] = { 0x00, 0xff, 0x10 };
    m.AddData("rect", 0x52454354, raw, sizeof raw);
    // Floats whose shortest decimal form needs all nine digits, and the edges.
    const float floats[] = { 0.1f, -10.0099993f, 16777217.0f, std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), -0.0f, std::numeric_limits<float>::infinity() };
    for (float f : floats)
        m.AddFloat("float", f);
    const double doubles[] = { 0.1, 1.0 / 3.0, std::numeric_limits<double>::denorm_min(), -1e300 };
    for (double d : doubles)
        m.AddDouble("double", d);

    const std::string text = message_to_text(m);
    const BMessage back = message_from_text(text);
    // Covers the fields that are not looked up below, such as long, flag and empty. It cannot
    // notice a value already lost in the first writing, so values are compared as well.
    EXPECT_EQ(message_to_text(back), text);

    for (int32 i = 0; i < int32(std::size(floats)); i++) {
        float f;
        ASSERT_EQ(back.FindFloat("float", i, &f), B_OK) << text;
        // Compared by bytes because == takes -0.0f and 0.0f for equal, which would hide a lost
        // sign.
        EXPECT_EQ(std::memcmp(&f, &floats[i], sizeof f), 0) << "float " << floats[i] << " came back as " << f;
    }
    for (int32 i = 0; i < int32(std::size(doubles)); i++) {
        double d;
        ASSERT_EQ(back.FindDouble("double", i, &d), B_OK);
        EXPECT_EQ(d, doubles[i]);
    }
    const char* s;
    ASSERT_EQ(back.FindString("name with space", &s), B_OK) << text;
    EXPECT_STREQ(s, "tab\t\"quote\" back\\slash\nnewline \x01 #hash");
    const void* data;
    ssize_t size;
    ASSERT_EQ(back.FindData("rect", 0x52454354, &data, &size), B_OK) << text;
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), std::string("\x00\xff\x10", 3));
    int32 second;
    EXPECT_EQ(back.FindInt32("int", 1, &second), B_OK);
    EXPECT_EQ(second, 7);
}

TEST(MessageText, NotANumberReadsBack)
{
    BMessage m;
    m.AddFloat("g", std::nanf(""));
    float g = 0;
    message_from_text(message_to_text(m)).FindFloat("g", &g);
    EXPECT_TRUE(std::isnan(g));
}

TEST(MessageText, ErrorsNameTheLine)
{
    struct Bad {
        const char* text;
        int line;
        const char* said;
    };
    const Bad bad[] = {
        { "a int32 1\nb int32\n", 2, "found 2 words" },
        { "a int32 1 2\n", 1, "found 4 words" },
        { "\n\n# c\na integer 1\n", 4, "unknown type 'integer'" },
        { "a int32 2147483648\n", 1, "'2147483648' does not read as int32" },
        { "a int32 0x10\n", 1, "does not read as int32" },
        { "a float 1e39\n", 1, "does not read as float" },
        { "a double -1e309\n", 1, "does not read as double" },
        { "a float 1.5f\n", 1, "does not read as float" },
        { "a bool yes\n", 1, "does not read as bool" },
        { "a int32 1\na float 1\n", 2, "'a' is int32 on an earlier line" },
        { "a string \"open\n", 1, "unterminated quote" },
        { "a string \"x\"y\n", 1, "no space after a closing quote" },
        { "a string \"\\q\"\n", 1, "unknown escape" },
        { "a string \"\\x0\"\n", 1, "bad \\x escape" },
        { "a string \"\\x00\"\n", 1, "\"\\x00\" does not read as string" },
        { "a 0x41424344 hex:abc\n", 1, "'hex:abc' does not read as 0x41424344" },
    };
    for (const Bad& b : bad) {
        try {
            message_from_text(b.text);
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const MessageTextError& e) {
            EXPECT_EQ(e.line, b.line) << b.text;
            EXPECT_NE(std::string(e.what()).find(b.said), std::string::npos) << b.text << " said: " << e.what();
        }
    }
}

} // namespace
