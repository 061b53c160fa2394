/*
 * Checks how the command line becomes either an Options value or an OptionsError, and tests the
 * two helpers for listen addresses and base paths on their own. Accepted lines are compared field
 * by field; for refused ones only the kind of result counts, not the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "options.h"

namespace rankd {
namespace {

std::variant<Options, OptionsError> parse(std::vector<const char*> args) {
    // The arguments come by value, so the program name can be put in front, where a real command
    // line has it, without touching the caller's list.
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
    // The message is read only when the assertion fails; on success this std::get would throw, as
    // the variant then holds Options.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionsError>(parsed).message;
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.basePath, "/rank/v1/");
    EXPECT_EQ(options.threads, 12u);
    EXPECT_EQ(options.webDir, "/srv/page");
    EXPECT_EQ(options.maxConnections, 500u);
    // Zero is accepted for registrations per hour, whereas threads, connections, photo quota and
    // idle seconds refuse it, as the refusal test below shows.
    EXPECT_EQ(options.registrationsPerHour, 0u);
    EXPECT_EQ(options.uploadsPerHour, 7u);
    EXPECT_EQ(options.photoQuotaMegabytes, 9u);
    EXPECT_EQ(options.trustedProxy, "10.0.0.1");
    EXPECT_EQ(options.idleSeconds, 60u);
}

TEST(OptionsTest, DefaultsToLoopback) {
    const auto parsed = parse({"--data", "d"});
    // Throws and so fails the test if the command line was refused.
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, kDefaultPort);
    EXPECT_EQ(options.basePath, "/");
}

TEST(OptionsTest, RefusesBadCommandLines) {
    // The empty list and the one with just --listen lack --data, and the third has --data without
    // a value. The others give a usable --data, so the one further option must cause the refusal:
    // an unknown name, a value out of range or a malformed one.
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

TEST(ListenAddressTest, TakesHostAndPort) {
    std::string host;
    int port = -1;
    EXPECT_TRUE(parseListenAddress("127.0.0.1:8080", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    // An IPv6 address needs brackets to separate its own colons from the one before the port. They
    // are not part of the resulting host.
    EXPECT_TRUE(parseListenAddress("[::1]:0", host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 0);
    // 65536 is one above the highest port, \"::1:80\" lacks the brackets, \"[::1]80\" lacks the
    // colon after them, and \"h:08\" has a port with a leading zero.
    for (const char* bad :
         {"127.0.0.1", ":80", "127.0.0.1:", "127.0.0.1:65536", "::1:80", "[::1]80", "h:08"}) {
        EXPECT_FALSE(parseListenAddress(bad, host, port)) << bad;
    }
}

TEST(BasePathTest, WantsAPlainFolderPath) {
    // A valid path starts and ends with a slash; \"/\" alone does both.
    for (const char* good : {"/", "/rank/", "/a/b-c_d.e~/"}) EXPECT_TRUE(isValidBasePath(good)) << good;
    // Besides absent outer slashes, these cover empty folder names, as in \"//\", the names \".\"
    // and \"..\", and characters such as a space, '%' or '?' that are not plain in a URL path.
    for (const char* bad : {"", "rank/", "/rank", "//", "/a//b/", "/../", "/./", "/a b/", "/%41/", "/a?/"}) {
        EXPECT_FALSE(isValidBasePath(bad)) << bad;
    }
}

}  // namespace
}  // namespace rankd
