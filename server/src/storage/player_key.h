#pragma once
// The secret that proves a request comes from the device that registered a player.
//
// The app makes a random 128-bit key at its first registration and sends it, as 32 lower-case hex
// digits, in the X-Player-Key header of every request that names its player. The service keeps only
// the SHA-256 of those 32 characters.
#include <array>
#include <optional>
#include <string_view>

namespace rankd {

inline constexpr std::string_view kPlayerKeyHeader = "X-Player-Key";
inline constexpr std::size_t kPlayerKeyLength = 32;

struct KeyHash {
    std::array<unsigned char, 32> bytes{};
};

// The hash of a well-formed key (exactly kPlayerKeyLength characters 0-9 a-f), else nothing.
std::optional<KeyHash> hashPlayerKey(std::string_view key);

// Constant-time comparison.
bool sameKeyHash(const KeyHash& a, const KeyHash& b);

}  // namespace rankd
