/*
 * Measures, in CPU time of the calling thread, how long repeated memset passes take to write a
 * given byte count, and returns the median try.
 */
#include "byte_limit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu_clock.h"

namespace {

constexpr int tries = 15;

} // namespace

double byte_limit_seconds(uint8_t* buffer, size_t size, double bytes)
{
    std::vector<double> times;
    for (int t = 0; t < tries + 1; t++) {
        const double start = thread_cpu_seconds();
        double left = bytes;
        // With a size of 100 and 250 bytes the passes write 100, 100 and 50; a remainder below one
        // byte is dropped.
        while (left >= 1) {
            const size_t n = left >= double(size) ? size : static_cast<size_t>(left);
            std::memset(buffer, t & 0xff, n);
            left -= double(n);
        }
        // Keeps the stores from being dropped as dead.
        asm volatile("" : : "r"(buffer) : "memory");
        if (t > 0) // the first try warms the cache
            times.push_back(thread_cpu_seconds() - start);
    }
    std::nth_element(times.begin(), times.begin() + tries / 2, times.end());
    return times[tries / 2];
}
