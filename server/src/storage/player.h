#pragma once
// A player as the service keeps it, and the bounds of every value the app may send.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rankd {

using PlayerId = std::int64_t;
using Score = std::int64_t;

inline constexpr PlayerId kMaxPlayerId = INT64_MAX;
inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kCountryCodeLength = 2;
inline constexpr int kMaxAge = 150;
inline constexpr Score kMaxTotalScore = 1'000'000'000;
inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 1000;
// A photo is named by its player id and this suffix, in addresses and on disk alike.
inline constexpr std::string_view kPhotoSuffix = ".jpg";

// The values a player chooses: shown on the ranking.
struct PlayerProfile {
    std::string name;     // UTF-8, at most kMaxNameBytes bytes
    std::string country;  // two letters A-Z
    int age = 0;
    std::string gender;  // "M", "F" or empty

    bool operator==(const PlayerProfile&) const = default;
};

}  // namespace rankd
