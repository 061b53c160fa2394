/*
 * Checks how the command line is read, from single values up to the exit status of the real
 * program. Most tests call parseOptions through parse() and look at which side of the variant
 * comes back, Options or OptionsError. The help text and the README are held to the same set of
 * flags, and each of those flags must be known to the parser, so a new option has to be added in
 * all three places. RANKD_README must expand to the README's path.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/options.h"
#include "support/rankd_process.h"

namespace rankd {
namespace {

// Puts the program name in front, where a real command line has it, so the tests list only the
// arguments that matter.
std::variant<Options, OptionsError> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "wordlark-rankd");
    return parseOptions(args);
}

TEST(OptionsTest, ReadsEveryOption) {
    const auto parsed = parse({"--listen",
                               "127.0.0.1:0",
                               "--data",
                               "/tmp/d",
                               "--base-path",
                               "/rank/v1/",
                               "--threads",
                               "12",
                               "--web",
                               "/srv/page",
                               "--max-connections",
                               "500",
                               "--registrations-per-hour",
                               "0",
                               "--uploads-per-hour",
                               "7",
                               "--photo-quota-mb",
                               "9",
                               "--trusted-proxy",
                               "10.0.0.1",
                               "--idle-seconds",
                               "60"});
    // The message is fetched only if the assertion fails; on success the variant holds Options,
    // and asking it for the error would throw.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionsError>(parsed).message;
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.basePath, "/rank/v1/");
    EXPECT_EQ(options.threads, 12u);
    EXPECT_EQ(options.webDir, "/srv/page");
    EXPECT_EQ(options.maxConnections, 500u);
    // 0 is a legal value here, unlike for --max-connections or --idle-seconds, which must be at
    // least 1.
    EXPECT_EQ(options.registrationsPerHour, 0u);
    EXPECT_EQ(options.uploadsPerHour, 7u);
    EXPECT_EQ(options.photoQuotaMegabytes, 9u);
    EXPECT_EQ(options.trustedProxy, "10.0.0.1");
    EXPECT_EQ(options.idleSeconds, 60u);
}

TEST(OptionsTest, DefaultsToLoopback) {
    const auto parsed = parse({"--data", "d"});
    // Throws if parsing failed, which also fails the test.
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, kDefaultPort);
    EXPECT_EQ(options.basePath, "/");
}

TEST(OptionsTest, RefusesBadCommandLines) {
    // The first two rows lack --data, and the third gives it no value. The others each add one bad
    // thing to a valid line: an unknown flag, a zero or negative number, an address without a
    // port, a base path without its leading slash, or an empty folder.
    for (const auto& args : std::vector<std::vector<const char*>>{{},
                                                                  {"--listen", "127.0.0.1:1"},
                                                                  {"--data"},
                                                                  {"--data", "d", "--port", "1"},
                                                                  {"--data", "d", "--threads", "0"},
                                                                  {"--data", "d", "--listen", "localhost"},
                                                                  {"--data", "d", "--base-path", "rank/"},
                                                                  {"--data", "d", "--web", ""},
                                                                  {"--data", "d", "--max-connections", "0"},
                                                                  {"--data", "d", "--photo-quota-mb", "0"},
                                                                  {"--data", "d", "--uploads-per-hour", "-1"},
                                                                  {"--data", "d", "--idle-seconds", "0"}}) {
        EXPECT_TRUE(std::holds_alternative<OptionsError>(parse(args)));
    }
}

TEST(OptionsTest, AnUnknownFlagIsNamedAsUnknownWhereverItStands) {
    // The flag is tried last with no value after it, first, and as a shortened form of
    // --idle-seconds. Abbreviations are not accepted, and a flag that is both unknown and without
    // a value is reported as unknown.
    for (const auto& args : std::vector<std::vector<const char*>>{
             {"--data", "d", "--bogus"}, {"--bogus", "--data", "d"}, {"--data", "d", "--idle", "5"}}) {
        const auto parsed = parse(args);
        ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed));
        const std::string& message = std::get<OptionsError>(parsed).message;
        EXPECT_TRUE(message.starts_with("unknown option --")) << message;
    }
    // A known flag at the end of the line gets the other message, so the two mistakes stay
    // distinguishable.
    const auto parsed = parse({"--data", "d", "--log-file"});
    ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed));
    EXPECT_EQ(std::get<OptionsError>(parsed).message, "missing value after --log-file");
}

TEST(OptionsTest, TheBulkLoaderWithPostgresNeedsRedisToo) {
    const auto parsed = parse({"--storage", "postgres:///x", "--seed-players", "10"});
    ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed))
        << "its players would be missing from the ranking";
    // The same line with --ranking added is accepted, so the missing ranking was the only thing
    // wrong with it.
    EXPECT_TRUE(std::holds_alternative<Options>(
        parse({"--storage", "postgres:///x", "--ranking", "redis://h:1", "--seed-players", "10"})));
}

// The flags named in a text: every "--word-word".
std::set<std::string> flagsIn(const std::string& text) {
    std::set<std::string> flags;
    // A name must begin and end with a letter, so punctuation after a flag in running text is not
    // taken as part of it. A flag needs at least two letters to be found.
    const std::regex flag("--[a-z][a-z-]*[a-z]");
    // The iterators point into text, which must outlive the loop. The temporary string from
    // usage() does, since it lives until the whole call is over.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), flag); it != std::sregex_iterator(); ++it)
        flags.insert(it->str());
    return flags;
}

TEST(OptionsTest, HelpAndTheReadmeNameTheSameFlagsAndEachIsRead) {
    std::ifstream in(RANKD_README);
    std::ostringstream readme;
    readme << in.rdbuf();
    const std::string text = readme.str();
    const std::size_t start = text.find("## Running");
    // Takes the section from its heading to the next heading of the same level; "### " does not
    // end it. With no later heading the count is larger than what remains, and substr stops at the
    // end of the text. If "## Running" is missing, substr throws and the test fails.
    const std::string running = text.substr(start, text.find("\n## ", start + 1) - start);
    const std::set<std::string> inHelp = flagsIn(usage());
    const std::set<std::string> inReadme = flagsIn(running);
    for (const std::string& flag : inHelp)
        EXPECT_TRUE(inReadme.contains(flag)) << flag << " is not in the README";
    for (const std::string& flag : inReadme)
        EXPECT_TRUE(inHelp.contains(flag)) << flag << " is not in --help";
    // Each flag is passed alone, so most parses fail for some other reason, such as "missing value
    // after --threads". Only being unknown counts against a flag.
    for (const std::string& flag : inHelp) {
        const char* args[] = {"wordlark-rankd", flag.c_str()};
        const auto parsed = parseOptions(args);
        if (const auto* error = std::get_if<OptionsError>(&parsed)) {
            EXPECT_FALSE(error->message.starts_with("unknown option")) << flag << " is not read";
        }
    }
}

TEST(OptionsTest, VersionAndHelpAnswerOnStdoutAndAnUnknownFlagFails) {
    std::string output;
    EXPECT_EQ(test::runRankd({"--version"}, output), 0);
    EXPECT_TRUE(std::regex_search(
        output, std::regex("^wordlark-rankd [0-9]+\\.[0-9]+ \\(SQLite schema version [0-9]+, "
                           "PostgreSQL schema version [0-9]+\\)\n$")))
        << output;
    EXPECT_EQ(test::runRankd({"--help"}, output), 0);
    EXPECT_NE(output.find("--log-file"), std::string::npos) << output;
    // The result is a wait status and not the bare exit code, hence the macros. The comparisons
    // with 0 above work directly because a normal exit with code 0 has status 0.
    const int status = test::runRankd({"--data", "/nonexistent/d", "--threds", "2"}, output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    // The misspelt flag is what gets reported, not the folder that does not exist, although the
    // folder comes first on the line.
    EXPECT_TRUE(output.starts_with("wordlark-rankd: unknown option --threds")) << output;
}

TEST(ListenAddressTest, TakesHostAndPort) {
    std::string host;
    int port = -1;
    EXPECT_TRUE(parseListenAddress("127.0.0.1:8080", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    // The brackets separate an IPv6 address from the port and are not part of the host. Port 0 is
    // allowed.
    EXPECT_TRUE(parseListenAddress("[::1]:0", host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 0);
    // Both parts are required, the port ends at 65535 and has no leading zero, and an IPv6 address
    // needs its brackets: in "::1:80" the port could not be told from the address.
    for (const char* bad :
         {"127.0.0.1", ":80", "127.0.0.1:", "127.0.0.1:65536", "::1:80", "[::1]80", "h:08"}) {
        EXPECT_FALSE(parseListenAddress(bad, host, port)) << bad;
    }
}

TEST(BasePathTest, WantsAPlainFolderPath) {
    for (const char* good : {"/", "/rank/", "/a/b-c_d.e~/"}) EXPECT_TRUE(isValidBasePath(good)) << good;
    // The path must start and end with a slash and have no empty, "." or ".." folder in it.
    // Spaces, percent escapes and "?" are refused as well.
    for (const char* bad : {"", "rank/", "/rank", "//", "/a//b/", "/../", "/./", "/a b/", "/%41/", "/a?/"}) {
        EXPECT_FALSE(isValidBasePath(bad)) << bad;
    }
}

}  // namespace
}  // namespace rankd
