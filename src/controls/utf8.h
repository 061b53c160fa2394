#pragma once
// Small helpers over UTF-8 text held in std::string: stepping by whole characters and cutting at a byte
// budget without splitting a character. A malformed byte counts as a character of its own, so every
// helper terminates and never reads past the end, whatever the bytes are.
#include <cstddef>
#include <string>
#include <string_view>

namespace wordlark::utf8 {

// Byte length of the character that starts at `i` (1 for a malformed or truncated sequence, 0 at the end).
std::size_t charLength(std::string_view s, std::size_t i);
// Byte offset of the character after the one starting at `i` (s.size() at most).
std::size_t next(std::string_view s, std::size_t i);
// Byte offset of the character before offset `i` (0 at least).
std::size_t prev(std::string_view s, std::size_t i);
// Number of characters in the first `bytes` bytes of `s`.
std::size_t countChars(std::string_view s, std::size_t bytes = std::string_view::npos);
// Byte offset of the `n`-th character (0-based); s.size() when there are fewer.
std::size_t offsetOfChar(std::string_view s, std::size_t n);
// The longest prefix of `s` of at most `maxBytes` bytes that ends on a whole character.
std::string cutToBytes(std::string_view s, std::size_t maxBytes);
// `s` without control characters (below U+0020 and DEL): a one-line field takes none.
std::string withoutControls(std::string_view s);

}  // namespace wordlark::utf8
