#pragma once
// One line per request on stderr: method, path (never the query), status and time taken. Names, keys
// and photo bytes travel only in queries, headers and bodies, so none of them reaches the log.
#include <chrono>
#include <string>
#include <string_view>

namespace rankd {

inline constexpr std::size_t kMaxLoggedPathLength = 120;

// "GET /player_rank.php 200 0.042ms": bytes outside printable ASCII become '?', long paths are cut.
std::string formatRequestLine(std::string_view method, std::string_view path, int status,
                              std::chrono::nanoseconds elapsed);

// Writes `line` and a newline with one write call, so lines of concurrent requests never mix.
void writeLogLine(std::string line);
// Writes whole lines (each ending in a newline) as they are, with as few write calls as it takes.
void writeLogText(std::string_view lines);

}  // namespace rankd
