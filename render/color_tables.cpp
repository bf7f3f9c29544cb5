/*
 * Precomputes what each 8-bit channel value adds to the bytes of 16- and 15-bit pixels.
 */
#include "color_tables.h"

void build_color_tables(ColorTables& t)
{
    for (int i = 0; i < 256; i++) {
        const int five = i * 31 / 255;
        const int six = i * 63 / 255;
        t.red16_hi[i] = static_cast<uint8>(five << 3);
        // Green straddles both bytes: 128 gives six = 31, split into 3 high and 0xe0 low.
        t.green16_hi[i] = static_cast<uint8>(six >> 3);
        t.green16_lo[i] = static_cast<uint8>((six << 5) & 0xff);
        t.blue_lo[i] = static_cast<uint8>(five);
        t.red15_hi[i] = static_cast<uint8>(five << 2);
        t.green15_hi[i] = static_cast<uint8>(five >> 3);
        t.green15_lo[i] = static_cast<uint8>((five << 5) & 0xff);
    }
}
