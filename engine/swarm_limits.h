#pragma once

#include <SupportDefs.h>

// The largest swarm: the saver's table of sparks and every table that holds
// one entry a spark are this long. Constants only, so that the vector kernels
// can include it without sharing code built for a wider instruction set.
inline constexpr int32 max_sparks = 512;
