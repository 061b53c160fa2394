#pragma once
// The bulk loader: fills a store with generated players for load tests, without going through HTTP.
#include <cstddef>
#include <cstdint>

#include "storage/player_store.h"

namespace rankd {

// Adds `count` players with names "Player N", a handful of countries, ages 3 to 12, both genders,
// total scores spread over 0 to 999,999 and keys nobody knows. The same seed gives the same players.
void seedPlayers(PlayerStore& store, std::size_t count, std::uint64_t seed);

}  // namespace rankd
