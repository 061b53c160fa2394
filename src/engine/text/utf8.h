/*
 * Decodes in one pass: the lead byte tells how many continuation bytes follow, and each of those
 * adds six bits.
 */
#pragma once
// UTF-8 to code points; a malformed byte becomes U+FFFD and decoding goes on with the next byte.
#include <string>
#include <string_view>

namespace engine {

inline std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    constexpr char32_t kReplacement = 0xFFFD;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // By leading bits, 0xC3 gives 1, 0xE4 gives 2 and 0xF0 gives 3; a stray continuation byte
        // such as 0x80 gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut short by the end of the text, which keeps the reads below in
        // range.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((n >> 6) != 0x2) {
                ok = false;
                break;
            }
            // 0xC3 0xA9: 0x03 shifted by six, plus 0x29, is 0xE9.
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
