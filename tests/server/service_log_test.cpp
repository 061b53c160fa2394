// The log: one line per event, each with its time; messages with line breaks folded onto one line;
// the same error again within a second counted, not repeated; the log file opened again on SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "common/error_log.h"
#include "common/request_log.h"
#include "support/rankd_client.h"
#include "support/rankd_process.h"

namespace rankd::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Used with regex_match, so the whole line must fit: a time with exactly three decimals, Z, one
// space, then a character that is not white space. An empty line or an indented continuation line
// does not match.
const std::regex kStampedLine(
    R"(^20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3}Z \S.*$)");

// Blank lines inside the text are kept as empty strings, so they too reach the pattern check. A
// last line without a line break still counts.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file that cannot be opened gives an empty string, which lets appearsIn() poll for a log that
// does not exist yet.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FoldedOntoOneLineTest, LineBreaksTabsAndControlBytesBecomeOneSpace) {
    // The row with the NUL passes its length, 10, because construction from the bare literal would
    // end at that byte. There the escape byte turns into a space while the printable "[31m" stays,
    // and the DEL at the end leaves no trailing space.
    const struct {
        std::string text;
        std::string folded;
    } cases[] = {
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory\n"
         "\tIs the server running locally and accepting connections on that socket?\n",
         "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory Is the "
         "server running locally and accepting connections on that socket?"},
        {"FATAL:  terminating connection\r\nDETAIL:  x\n\n", "FATAL: terminating connection DETAIL: x"},
        {"\n\n", ""},
        {std::string("a\0b\x1b[31mc\x7f", 10), "a b [31mc"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(foldedOntoOneLine(c.text), c.folded) << c.text;
    const std::string longText(5000, 'x');
    const std::string cut = foldedOntoOneLine(longText);
    // The limit applies to the message text alone; the three dots come on top of it.
    EXPECT_EQ(cut.size(), kMaxLoggedMessageLength + 3);
    EXPECT_TRUE(cut.ends_with("..."));
}

TEST(RepeatedErrorsTest, TheFirstIsWrittenTheRestCountedOnceASecondUntilASecondIsQuiet) {
    RepeatedErrors errors;
    // Times are handed to report() and due() as arguments, so the test steps through seconds
    // without sleeping and can hit the exact edges.
    const auto t0 = RepeatedErrors::Clock::time_point{} + 1000s;
    EXPECT_EQ(errors.report(ErrorKind::storage, "down\nhard", t0), "storage error: down hard");
    // These 500 repeats fall at 1 to 500 ms, inside the second opened by the first report, and
    // make up the count expected at t0 + 1s.
    for (int i = 1; i <= 500; ++i)
        EXPECT_FALSE(errors.report(ErrorKind::storage, "down\nhard", t0 + i * 1ms));
    EXPECT_EQ(errors.report(ErrorKind::internal, "other", t0 + 2ms), "internal error: other")
        << "another message is written at once";
    // The edge is exact: nothing is due at 999 ms, and the count is due at 1000 ms.
    EXPECT_TRUE(errors.due(t0 + 999ms).empty());
    EXPECT_EQ(errors.due(t0 + 1s),
              std::vector<std::string>{"storage error: down hard (500 more in the last second)"})
        << "a quiet message writes nothing";
    // The second period runs from 1 s to 2 s and counts from zero again, so the next line says 7
    // and not 507.
    for (int i = 0; i < 7; ++i) errors.report(ErrorKind::storage, "down\nhard", t0 + 1500ms);
    EXPECT_TRUE(errors.due(t0 + 1900ms).empty());
    EXPECT_EQ(errors.due(t0 + 2s),
              std::vector<std::string>{"storage error: down hard (7 more in the last second)"});
    EXPECT_TRUE(errors.due(t0 + 3s).empty()) << "a quiet second ends the counting";
    EXPECT_EQ(errors.report(ErrorKind::storage, "down\nhard", t0 + 3100ms), "storage error: down hard")
        << "after a quiet second the next one is written at once";
    // This comes 100 ms after the line written at 3100 ms, so it is only counted. drain() takes no
    // time and hands out the pending count without waiting for the second to end.
    errors.report(ErrorKind::storage, "down\nhard", t0 + 3200ms);
    EXPECT_EQ(errors.drain(),
              std::vector<std::string>{"storage error: down hard (1 more in the last second)"});
}

TEST(RepeatedErrorsTest, AFloodOfDifferentMessagesIsCountedTogether) {
    RepeatedErrors errors;
    const auto t0 = RepeatedErrors::Clock::time_point{} + 1000s;
    std::size_t written = 0;
    // All the texts differ and share one instant, so no message repeats. The first
    // kMaxCountedMessages are written, and the rest go into one shared count: with a limit of 100
    // that would be 9900.
    for (int i = 0; i < 10'000; ++i) {
        written += errors.report(ErrorKind::storage, "row " + std::to_string(i), t0).has_value() ? 1 : 0;
    }
    EXPECT_EQ(written, kMaxCountedMessages);
    const auto counts = errors.due(t0 + 1s);
    // The messages that were written had no repeats, so they add no lines of their own.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], "storage error: other messages (" + std::to_string(10'000 - kMaxCountedMessages) +
                             " more in the last second)");
}

TEST(ServiceLogTest, EveryLineBeginsWithItsTimeInUtc) {
    TempDir dir;
    RankdProcess server(dir.path() / "data");
    {
        // The inner block destroys the client before stop(), because a connection kept alive would
        // delay the shutdown.
        RankdClient client(server.port());
        TestPlayer mia;
        mia.key = testKey(1);
        client.registerOk(mia);
        EXPECT_EQ(client.rank(99).status, 404);
    }
    server.stop();
    const auto lines = linesOf(server.log());
    // Without a minimum, the loop below would pass on an empty log.
    ASSERT_GE(lines.size(), 4u) << server.log();
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kStampedLine)) << line;
    const std::string text = server.log();
    // The leading "Z " ties the request to the end of the time stamp, so nothing may stand between
    // them.
    EXPECT_NE(text.find("Z GET /player_rank.php 404 "), std::string::npos) << text;
}

// Waits (for a real process's log) until `file` holds `text`.
bool appearsIn(const fs::path& file, const std::string& text) {
    // A steady clock keeps the limit at 30 s even if the system time is changed. The full wait is
    // spent only when the text does not appear.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileText(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ServiceLogTest, SighupOpensTheLogFileAgainAfterARotationAndTheServiceGoesOn) {
    TempDir dir;
    const fs::path logFile = dir.path() / "rankd.log";
    RankdProcess server(dir.path() / "data", {"--log-file", logFile.string()});
    RankdClient client(server.port());
    EXPECT_EQ(client.rank(1).status, 404);
    // Wait for this line before renaming, so that the first request is certain to be in the old
    // file.
    ASSERT_TRUE(appearsIn(logFile, "GET /player_rank.php 404"));
    EXPECT_EQ(server.log(), "") << "with --log-file nothing goes to stderr";

    fs::rename(logFile, dir.path() / "rankd.log.1");  // what a rotation does
    // Renaming does not affect a file that is already open, so until the signal is handled the
    // service goes on writing to rankd.log.1.
    ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
    // Waiting for this line also ensures that the next request is logged in the new file and not
    // in the renamed one.
    ASSERT_TRUE(appearsIn(logFile, "log: " + logFile.string() + " opened again"));
    EXPECT_EQ(client.rank(2).status, 404) << "SIGHUP does not stop the service";
    // Replacing the client closes its kept-alive connection, which would otherwise hold up stop().
    // Both files are read after the exit, when they are complete.
    client = RankdClient(server.port());
    EXPECT_EQ(server.stop(), 0);
    const std::string before = fileText(dir.path() / "rankd.log.1");
    const std::string after = fileText(logFile);
    EXPECT_NE(before.find("GET /player_rank.php 404"), std::string::npos) << before;
    EXPECT_EQ(after.find(" players in "), std::string::npos) << "the start line stays in the old file";
    EXPECT_NE(after.find("GET /player_rank.php 404"), std::string::npos) << after;
    for (const std::string& line : linesOf(before + after))
        EXPECT_TRUE(std::regex_match(line, kStampedLine)) << line;
}

TEST(ServiceLogTest, SighupWithTheLogOnStderrChangesNothing) {
    TempDir dir;
    RankdProcess server(dir.path() / "data");
    // By default SIGHUP ends a process, so the answered request and the exit status 0 below show
    // that the service handles it here too.
    ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
    RankdClient client(server.port());
    EXPECT_EQ(client.rank(1).status, 404);
    client = RankdClient(server.port());
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace rankd::test
