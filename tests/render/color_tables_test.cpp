#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "color_tables.h"

namespace {

// Row i of the seven tables, in the order the struct holds them.
std::array<int, 7> row(const ColorTables& t, int i)
{
    return { t.red16_hi[i], t.green16_hi[i], t.green16_lo[i], t.blue_lo[i], t.red15_hi[i], t.green15_hi[i],
        t.green15_lo[i] };
}

// The 6-bit level, put back together from its two halves.
int six(const ColorTables& t, int i) { return t.green16_hi[i] << 3 | t.green16_lo[i] >> 5; }

} // namespace

TEST(ColorTables, SampleRows)
{
    ColorTables t;
    build_color_tables(t);
    const struct {
        int level;
        std::array<int, 7> entries;
    } rows[] = {
        { 0, { 0, 0, 0, 0, 0, 0, 0 } },
        { 9, { 8, 0, 64, 1, 4, 0, 32 } },
        { 255, { 248, 7, 224, 31, 124, 3, 224 } },
    };
    for (const auto& r : rows)
        EXPECT_EQ(row(t, r.level), r.entries) << "level " << r.level;
}

// Where the reduced levels first step up: channels below them draw black in
// the 16- and 15-bit formats.
TEST(ColorTables, FirstLevelsOfTheReducedChannels)
{
    ColorTables t;
    build_color_tables(t);
    for (int i = 0; i <= 9; i++)
        EXPECT_EQ(t.blue_lo[i], i < 9 ? 0 : 1) << "five(" << i << ")";
    for (int i = 0; i <= 5; i++)
        EXPECT_EQ(six(t, i), i < 5 ? 0 : 1) << "six(" << i << ")";
}

// Every run rebuilds the tables; whatever the memory held before, the result
// is the same.
TEST(ColorTables, RebuildingGivesIdenticalTables)
{
    ColorTables first;
    ColorTables second;
    std::memset(&first, 0xa5, sizeof first);
    std::memset(&second, 0x5a, sizeof second);
    build_color_tables(first);
    build_color_tables(second);
    const ColorTables kept = first;
    build_color_tables(first);

    const auto* a = reinterpret_cast<const uint8*>(&first);
    const auto* b = reinterpret_cast<const uint8*>(&second);
    const auto* c = reinterpret_cast<const uint8*>(&kept);
    for (size_t i = 0; i < sizeof(ColorTables); i++) {
        ASSERT_EQ(a[i], b[i]) << "table " << i / 256 << ", entry " << i % 256;
        ASSERT_EQ(a[i], c[i]) << "table " << i / 256 << ", entry " << i % 256;
    }
}
