#pragma once

#include <cstddef>
#include <string_view>

namespace emulation {

// The code point of UTF-8 that starts at `at` into `*code_point`, and its
// length in bytes; 0 where the bytes there are not well-formed: a stray or
// missing continuation byte, an overlong form, a surrogate, or a value past
// U+10FFFF. The text's drawing and the settings' reader both decode with it.
inline size_t decode_utf8_at(std::string_view s, size_t at, char32_t* code_point)
{
    const unsigned char lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    }
    const size_t n = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > s.size())
        return 0;
    char32_t c = lead & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
        const unsigned char next = static_cast<unsigned char>(s[at + k]);
        if ((next >> 6) != 0x2)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code_point = c;
    return n;
}

} // namespace emulation
