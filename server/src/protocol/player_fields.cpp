/*
 * Turns the text of single request fields into typed values, giving nullopt for whatever is not in
 * the exact form. Numbers all go through parseDecimal, which checks shape, then size, then range.
 * Names and country codes are measured while still in Base64, then decoded, then checked again as
 * bytes.
 */
#include "protocol/player_fields.h"

#include <algorithm>
#include <array>

#include "protocol/base64.h"
#include "protocol/utf8_text.h"

namespace rankd {
namespace {

constexpr std::size_t kMaxDecimalDigits = 19;  // INT64_MAX has 19 digits
constexpr std::array<std::string_view, 3> kGenders = {"M", "F", ""};

// Base64 length of `bytes` bytes.
constexpr std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace

std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t min, std::int64_t max) {
    if (text.empty() || text.size() > kMaxDecimalDigits) return std::nullopt;
    // "0" alone passes, while "007" is refused, so each number has one spelling.
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits fit in 64 bits
    }
    // Nineteen digits can reach 9999999999999999999, which fits the unsigned type but not int64_t,
    // so this test must come before the cast.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    const auto signedValue = static_cast<std::int64_t>(value);
    if (signedValue < min || signedValue > max) return std::nullopt;
    return signedValue;
}

std::optional<PlayerId> parsePlayerId(std::string_view text) { return parseDecimal(text, 1, kMaxPlayerId); }

std::optional<std::string> decodePlayerName(std::string_view base64) {
    // Checked on the encoded text, so an overlong name is refused before any decoding.
    if (base64.size() > base64Length(kMaxNameBytes)) return std::nullopt;
    auto name = decodeBase64(base64);
    if (!name || name->size() > kMaxNameBytes || !isDisplayableUtf8(*name)) return std::nullopt;
    return name;
}

std::optional<std::string> decodeCountryCode(std::string_view base64) {
    if (base64.size() != base64Length(kCountryCodeLength)) return std::nullopt;
    auto code = decodeBase64(base64);
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    // The length is tested again after decoding because four Base64 characters can stand for one,
    // two or three bytes, depending on the padding.
    if (!code || code->size() != kCountryCodeLength || !std::all_of(code->begin(), code->end(), isUpper)) {
        return std::nullopt;
    }
    return code;
}

std::optional<std::string> parseGender(std::string_view text) {
    // The empty text is in the list too, so a gender left blank is accepted and returned as an
    // empty string.
    if (std::find(kGenders.begin(), kGenders.end(), text) == kGenders.end()) return std::nullopt;
    return std::string(text);
}

}  // namespace rankd
