#pragma once

#include <SupportDefs.h>

// Channel level i packed into the bytes of the 16- and 15-bit formats, from
// five(i) = 31 i / 255 and six(i) = 63 i / 255 rounded down.
struct ColorTables {
    uint8 red16_hi[256];
    uint8 green16_hi[256];
    uint8 green16_lo[256];
    uint8 blue_lo[256];
    uint8 red15_hi[256];
    uint8 green15_hi[256];
    uint8 green15_lo[256];
};

void build_color_tables(ColorTables& tables);
