#pragma once
// The service's log: one line per event on stderr (or the file --log-file names, reopened on SIGHUP),
// each beginning with the time in UTC ("2025-03-01T12:00:00.123Z "). A request's line gives its
// method, path (never the query), status and time taken; names, keys and photo bytes travel only in
// queries, headers and bodies, so none of them reaches the log. A message with line breaks in it (a
// PostgreSQL error) is folded onto one line.
#include <chrono>
#include <string>
#include <string_view>

namespace rankd {

inline constexpr std::size_t kMaxLoggedPathLength = 120;
inline constexpr std::size_t kMaxLoggedMessageLength = 1000;

// "GET /player_rank.php 200 0.042ms": bytes outside printable ASCII become '?', long paths are cut.
std::string formatRequestLine(std::string_view method, std::string_view path, int status,
                              std::chrono::nanoseconds elapsed);

// Appends the time a line begins with, "2025-03-01T12:00:00.123Z " (with its space).
void appendLogTime(std::string& out);
// `text` on one line: every run of line breaks, tabs and other control bytes becomes one space,
// spaces at either end go, and past kMaxLoggedMessageLength bytes it is cut with "...".
std::string foldedOntoOneLine(std::string_view text);

// Writes `line`, folded onto one line, after the time and before a newline, with one write call, so
// lines of concurrent writers never mix.
void writeLogLine(std::string_view line);
// Writes whole lines (each already stamped and ending in a newline) as they are, with as few write
// calls as it takes.
void writeLogText(std::string_view lines);

// Sends the log to `file` from now on (appending; created private when missing), in place of
// stderr, so that every write to stderr lands there too. Throws std::runtime_error.
void logToFile(const std::string& file);
// Opens the log file again under its name (after a rotation moved it away); nothing without one.
// Writes one line into the new file. Safe while other threads write: they go on to the old file
// or the new one, never to neither.
void reopenLogFile();

}  // namespace rankd
