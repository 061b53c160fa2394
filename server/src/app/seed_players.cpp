/*
 * Fills a store with generated players in batches, so memory use is bounded by the batch and not
 * by the count. All random values come from one generator, so adding, removing or reordering draws
 * changes the players a seed gives. The standard leaves the distributions' algorithms open, so
 * another standard library may give other players.
 */
#include "app/seed_players.h"

#include <array>
#include <random>
#include <string>
#include <vector>

namespace rankd {
namespace {

constexpr std::size_t kBatchSize = 50'000;
constexpr std::array<std::string_view, 8> kCountries = {"TW", "HK", "CN", "US", "GB", "AU", "SG", "CA"};
constexpr int kMinSeedAge = 3;
constexpr int kMaxSeedAge = 12;
constexpr Score kMaxSeedScore = 999'999;
constexpr int kMaxSeedLevel = 30;

std::string randomKey(std::mt19937_64& random) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string key(kPlayerKeyLength, '0');
    for (char& c : key) c = digits[random() & 0xF];
    return key;
}

}  // namespace

void seedPlayers(PlayerStore& store, std::size_t count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> age(kMinSeedAge, kMaxSeedAge);
    std::uniform_int_distribution<Score> score(0, kMaxSeedScore);
    std::uniform_int_distribution<int> level(kMinLevel, kMaxSeedLevel);
    std::uniform_int_distribution<std::size_t> country(0, kCountries.size() - 1);

    // Numbering goes on from the store's count: with 100 players present the first new one is
    // "Player 101".
    const std::size_t firstNumber = store.playerCount() + 1;
    std::vector<SeedPlayer> batch;
    batch.reserve(kBatchSize);
    for (std::size_t n = 0; n < count; ++n) {
        SeedPlayer player;
        player.profile.name = "Player " + std::to_string(firstNumber + n);
        player.profile.country = std::string(kCountries[country(random)]);
        player.profile.age = age(random);
        player.profile.gender = (random() & 1) != 0 ? "M" : "F";
        // The dereference relies on randomKey giving a key that hashPlayerKey accepts.
        player.keyHash = *hashPlayerKey(randomKey(random));
        player.totalScore = score(random);
        player.levelReached = level(random);
        batch.push_back(std::move(player));
        if (batch.size() == kBatchSize) {
            store.insertPlayers(batch);
            batch.clear();
        }
    }
    // Stores the remainder: 120,000 players make two full batches and one of 20,000.
    if (!batch.empty()) store.insertPlayers(batch);
}

}  // namespace rankd
