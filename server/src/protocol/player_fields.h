#pragma once
// Parsing of the single values of a request, each refused unless it is exactly in the expected form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/player.h"

namespace rankd {

// A decimal number in canonical form (digits only, no sign, no leading zero) within [min, max].
std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t min, std::int64_t max);

// A player id: a positive canonical decimal number.
std::optional<PlayerId> parsePlayerId(std::string_view text);

// Base64 of a name: at most kMaxNameBytes bytes of displayable UTF-8 (may be empty).
std::optional<std::string> decodePlayerName(std::string_view base64);

// Base64 of a country code: exactly two letters A-Z.
std::optional<std::string> decodeCountryCode(std::string_view base64);

// "M", "F" or the empty text.
std::optional<std::string> parseGender(std::string_view text);

}  // namespace rankd
