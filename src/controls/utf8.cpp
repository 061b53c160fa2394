/*
 * Steps through UTF-8 text by structure: charLength checks the lead byte and its continuation
 * bytes, and the stepping, counting and cutting helpers build on it. charLength gives at least 1
 * before the end of the text, so loops that advance with next finish.
 */
#include "controls/utf8.h"

namespace wordlark::utf8 {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Expected length from a lead byte; 0 for a byte that cannot start a character.
std::size_t leadLength(unsigned char c) {
    if (c < 0x80) return 1;
    // Each mask keeps the bits that mark the length: 0xC3, the lead byte of "é", gives 0xC0 and so
    // 2.
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::size_t charLength(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    std::size_t len = leadLength(static_cast<unsigned char>(s[i]));
    // The length test must precede the loop, which would otherwise read past the end of a
    // truncated character.
    if (len <= 1 || i + len > s.size()) return 1;
    for (std::size_t k = 1; k < len; ++k)
        if (!isContinuation(static_cast<unsigned char>(s[i + k]))) return 1;
    return len;
}

std::size_t next(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    return i + charLength(s, i);
}

std::size_t prev(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    // For "a€" and i = 4, a length of 4 fails at offset 0, then 3 matches at offset 1.
    if (i > s.size()) i = s.size();
    // A whole multi-byte character that ends exactly at i, else the single byte before it.
    for (std::size_t back = 4; back >= 2; --back) {
        if (back > i) continue;
        if (charLength(s, i - back) == back) return i - back;
    }
    return i - 1;
}

std::size_t countChars(std::string_view s, std::size_t bytes) {
    if (bytes > s.size()) bytes = s.size();
    std::size_t n = 0;
    // A character that `bytes` cuts through still counts: "é" with 1 byte gives 1.
    for (std::size_t i = 0; i < bytes; i = next(s, i)) ++n;
    return n;
}

std::size_t offsetOfChar(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (n > 0 && i < s.size()) {
        i = next(s, i);
        --n;
    }
    return i;
}

std::string cutToBytes(std::string_view s, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < s.size()) {
        std::size_t after = next(s, end);
        if (after > maxBytes) break;
        end = after;
    }
    return std::string(s.substr(0, end));
}

std::string withoutControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Reading bytes as unsigned keeps those from 0x80 up, so multi-byte characters pass intact.
    for (unsigned char c : s)
        if (c >= 0x20 && c != 0x7F) out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace wordlark::utf8
