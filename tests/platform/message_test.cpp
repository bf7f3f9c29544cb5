/*
 * Checks BMessage as a store of named, typed values plus a what code: values go in with the Add
 * calls and come back with the Find calls, which return a status and deliver the value through a
 * pointer. Later cases cover the statuses for absent names, wrong types and indices past the end,
 * then replacing, listing, copying and removing. Each test builds its own messages, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <Message.h>

namespace {

// Command codes are four characters; written in hex to keep -Wpedantic quiet.
constexpr uint32 sparks_changed = 0x63767330; // 'cvs0'
constexpr uint32 trail_changed = 0x63767331;  // 'cvs1'

} // namespace

TEST(BMessage, TypedFieldsRoundTrip)
{
    BMessage m(sparks_changed);
    int dummy = 0;
    ASSERT_EQ(m.AddInt32("num_sparks", 512), B_OK);
    ASSERT_EQ(m.AddFloat("gravity", -10.01f), B_OK);
    ASSERT_EQ(m.AddFloat("negative zero", -0.0f), B_OK);
    // A NaN compares unequal even to itself, so the read-back below goes through std::isnan rather
    // than EXPECT_EQ.
    ASSERT_EQ(m.AddFloat("nan", std::numeric_limits<float>::quiet_NaN()), B_OK);
    ASSERT_EQ(m.AddBool("blending", true), B_OK);
    // Bit 40 lies outside 32 bits, so a value cut to int32 on the way would come back as 0.
    ASSERT_EQ(m.AddInt64("when", int64 { 1 } << 40), B_OK);
    ASSERT_EQ(m.AddDouble("double", 0.1), B_OK);
    ASSERT_EQ(m.AddString("label", "Gravity"), B_OK);
    ASSERT_EQ(m.AddPointer("pointer", &dummy), B_OK);

    int32 i = 0;
    float f = 0;
    bool b = false;
    int64 l = 0;
    double d = 0;
    const char* s = nullptr;
    void* p = nullptr;
    EXPECT_EQ(m.FindInt32("num_sparks", &i), B_OK);
    EXPECT_EQ(i, 512);
    EXPECT_EQ(m.FindFloat("gravity", &f), B_OK);
    EXPECT_EQ(f, -10.01f);
    EXPECT_EQ(m.FindFloat("negative zero", &f), B_OK);
    // -0.0f == 0 is true, so equality alone would accept a lost sign; signbit tells the two zeros
    // apart.
    EXPECT_TRUE(f == 0 && std::signbit(f)) << f;
    EXPECT_EQ(m.FindFloat("nan", &f), B_OK);
    EXPECT_TRUE(std::isnan(f)) << f;
    EXPECT_EQ(m.FindBool("blending", &b), B_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(m.FindInt64("when", &l), B_OK);
    EXPECT_EQ(l, int64 { 1 } << 40);
    EXPECT_EQ(m.FindDouble("double", &d), B_OK);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(m.FindString("label", &s), B_OK);
    EXPECT_STREQ(s, "Gravity");
    EXPECT_EQ(m.FindPointer("pointer", &p), B_OK);
    EXPECT_EQ(p, &dummy);
    EXPECT_EQ(m.what, sparks_changed);
}

TEST(BMessage, MissingNamesAndWrongTypes)
{
    BMessage m;
    m.AddInt32("num_sparks", 16);
    m.AddFloat("gravity", -3);
    m.AddBool("blending", false);
    int32 i;
    float f;
    bool b;
    EXPECT_EQ(m.FindInt32("trail_length", &i), B_NAME_NOT_FOUND);
    EXPECT_EQ(m.FindFloat("", &f), B_NAME_NOT_FOUND);
    // The name exists here but holds a float: the status tells a type mismatch from an absent
    // name, and no conversion is made between float, int32 and bool.
    EXPECT_EQ(m.FindInt32("gravity", &i), B_BAD_TYPE);
    EXPECT_EQ(m.FindFloat("num_sparks", &f), B_BAD_TYPE);
    EXPECT_EQ(m.FindBool("num_sparks", &b), B_BAD_TYPE);
    EXPECT_EQ(m.FindInt32("blending", &i), B_BAD_TYPE);
    // A name keeps the type of its first value.
    EXPECT_EQ(m.AddFloat("num_sparks", 1.5f), B_BAD_TYPE);
    // The refused float above must leave the name with its one value, 16, at index 0, so index 1
    // is past the end.
    EXPECT_EQ(m.FindInt32("num_sparks", 1, &i), B_BAD_INDEX);
    EXPECT_EQ(BMessage().FindInt32("num_sparks", &i), B_NAME_NOT_FOUND);
}

TEST(BMessage, ANameHoldsSeveralValuesInOrder)
{
    BMessage m;
    const int32 digits[] = { 3, 1, 4 };
    for (int32 v : digits)
        m.AddInt32("digits", v);
    for (int32 k = 0; k < 3; k++) {
        int32 v;
        ASSERT_EQ(m.FindInt32("digits", k, &v), B_OK);
        EXPECT_EQ(v, digits[k]);
    }
    int32 first;
    EXPECT_EQ(m.FindInt32("digits", &first), B_OK);
    EXPECT_EQ(first, 3);
    // Without an index the replacement goes to the first value: 3 becomes 9, as the next read
    // shows.
    EXPECT_EQ(m.ReplaceInt32("digits", 9), B_OK);
    EXPECT_EQ(m.FindInt32("digits", &first), B_OK);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(m.ReplaceFloat("digits", 9), B_BAD_TYPE);
    EXPECT_EQ(m.ReplaceInt32("nothing", 9), B_NAME_NOT_FOUND);
}

TEST(BMessage, GetInfoWalksFieldsInTheOrderFirstAdded)
{
    BMessage m;
    m.AddInt32("num_sparks", 16);
    m.AddFloat("gravity", -3);
    m.AddBool("blending", true);
    // Adding to a name already present raises its count to 2 and keeps its place at index 0; the
    // listing stays at four names, not five.
    m.AddInt32("num_sparks", 32);
    m.AddInt32("trail_length", 24);

    struct Info {
        const char* name;
        type_code type;
        int32 count;
    };
    const Info expected[] = {
        { "num_sparks", B_INT32_TYPE, 2 },
        { "gravity", B_FLOAT_TYPE, 1 },
        { "blending", B_BOOL_TYPE, 1 },
        { "trail_length", B_INT32_TYPE, 1 },
    };
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 4);
    for (int32 k = 0; k < 4; k++) {
        char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(m.GetInfo(B_ANY_TYPE, k, &name, &type, &count), B_OK) << k;
        EXPECT_STREQ(name, expected[k].name);
        EXPECT_EQ(type, expected[k].type) << name;
        EXPECT_EQ(count, expected[k].count) << name;
    }
    char* name;
    type_code type;
    EXPECT_EQ(m.GetInfo(B_ANY_TYPE, 4, &name, &type), B_BAD_INDEX);

    // Filtered by type, the index counts only fields of that type.
    EXPECT_EQ(m.CountNames(B_INT32_TYPE), 2);
    // num_sparks is int32 field 0 and trail_length int32 field 1, although the latter has index 3
    // in the unfiltered walk.
    ASSERT_EQ(m.GetInfo(B_INT32_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "trail_length");
    EXPECT_EQ(m.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
    // A type that no field has gives B_BAD_TYPE even at index 0, whereas running past the fields
    // of a type that is present gives B_BAD_INDEX.
    EXPECT_EQ(m.GetInfo(B_STRING_TYPE, 0, &name, &type), B_BAD_TYPE);

    int32 count;
    ASSERT_EQ(m.GetInfo("gravity", &type, &count), B_OK);
    EXPECT_EQ(type, B_FLOAT_TYPE);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m.GetInfo("gone", &type, &count), B_NAME_NOT_FOUND);
}

TEST(BMessage, CopiesAreIndependent)
{
    BMessage original(sparks_changed);
    original.AddInt32("num_sparks", 16);
    original.AddString("label", "Number of Particles");

    BMessage copy(original);
    copy.ReplaceInt32("num_sparks", 100);
    copy.AddBool("blending", true);
    BMessage assigned;
    // This field is there to be lost: assignment replaces the old contents instead of merging, so
    // gravity is not found afterwards.
    assigned.AddFloat("gravity", -3);
    assigned = copy;
    // Changed after the assignment, so assigned must still carry sparks_changed, which copy took
    // from original.
    copy.what = trail_changed;

    int32 v;
    bool b;
    float f;
    const char* s;
    EXPECT_EQ(original.FindInt32("num_sparks", &v), B_OK);
    EXPECT_EQ(v, 16);
    EXPECT_EQ(original.FindBool("blending", &b), B_NAME_NOT_FOUND);
    EXPECT_EQ(assigned.what, sparks_changed);
    EXPECT_EQ(assigned.FindInt32("num_sparks", &v), B_OK);
    EXPECT_EQ(v, 100);
    EXPECT_EQ(assigned.FindFloat("gravity", &f), B_NAME_NOT_FOUND);
    EXPECT_EQ(assigned.FindString("label", &s), B_OK);
    EXPECT_STREQ(s, "Number of Particles");
}

TEST(BMessage, RemovingFields)
{
    BMessage m;
    m.AddInt32("a", 1);
    m.AddInt32("b", 2);
    EXPECT_EQ(m.RemoveName("a"), B_OK);
    EXPECT_EQ(m.RemoveName("a"), B_NAME_NOT_FOUND);
    int32 v;
    EXPECT_EQ(m.FindInt32("a", &v), B_NAME_NOT_FOUND);
    EXPECT_EQ(m.FindInt32("b", &v), B_OK);
    EXPECT_FALSE(m.IsEmpty());
    EXPECT_EQ(m.MakeEmpty(), B_OK);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.CountNames(B_ANY_TYPE), 0);
}
