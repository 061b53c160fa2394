#pragma once
// UTF-8 to code points. A malformed byte (one that cannot start a character, a sequence cut short or
// broken by a byte that does not continue it) becomes U+FFFD and decoding goes on with the next byte, so
// a bad byte never swallows the character after it. The text field's stepping counts characters the same
// way.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point that starts at byte `i` of `s` (i < s.size()); `i` moves past it.
inline char32_t nextCodepoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacementCharacter;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n >> 6) != 0x2) {
            ++i;
            return kReplacementCharacter;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

inline std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) out.push_back(nextCodepoint(s, i));
    return out;
}

}  // namespace engine
