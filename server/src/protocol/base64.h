#pragma once
// Strict Base64 (standard alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks, no whitespace).
#include <optional>
#include <string>
#include <string_view>

namespace rankd {

// The decoded bytes, or nothing when `text` is not canonical Base64: its length is not a multiple
// of four, it holds a character outside the alphabet, padding stands anywhere but at the end, or the
// unused bits of the last group are not zero.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace rankd
