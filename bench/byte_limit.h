#pragma once

#include <cstddef>
#include <cstdint>

// CPU seconds that memset takes to write `bytes` bytes over the buffer, in
// passes of at most `size` bytes: the price of the stores alone, in the cache
// regime of a buffer of that size. The median of several tries.
double byte_limit_seconds(uint8_t* buffer, size_t size, double bytes);
