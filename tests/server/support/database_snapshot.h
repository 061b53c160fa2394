#pragma once
// Everything a data folder holds, as text, to show that a refused request changed nothing.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace rankd::test {

// Every column of every player row, in id order, then every photo file's name and bytes (as a hash).
// Reads the database through its own read-only connection while the service runs.
std::string dataSnapshot(const std::filesystem::path& dataDir);

// Player id -> total score, as stored.
std::map<std::int64_t, std::int64_t> storedScores(const std::filesystem::path& dataDir);

}  // namespace rankd::test
