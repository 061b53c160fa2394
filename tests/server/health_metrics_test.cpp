// /healthz and /metrics on the real program, and who may read the metrics.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace rankd::test {
namespace {

// Different values of n give players with different names and keys. The id is not set here, so
// tests read it only after registerOk has run with the player.
TestPlayer player(std::uint64_t n) {
    TestPlayer p;
    p.name = "Kid" + std::to_string(n);
    p.key = testKey(n);
    return p;
}

// The value of one sample line ("name{labels} value"), or -1 when there is none.
double sample(const std::string& text, const std::string& series) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The space after the series makes the match end at the full name and label set. Without
        // it, asking for "wordlark_open_connections" would also accept a longer name that begins
        // the same way. The number starts just past that space.
        if (line.starts_with(series + " ")) return std::stod(line.substr(series.size() + 1));
    }
    // No counter can be negative, so a series that is absent never passes for one that stands at
    // 0.
    return -1;
}

TEST(HealthTest, AnswersOkWhenTheStorageAndTheRankingAnswer) {
    TempDir dir;
    // The base path is set so that the test can tell "/rank/healthz" from a health page answered
    // at the root.
    RankdProcess server(dir.path() / "data", {"--base-path", "/rank/"});
    const RawReply health = rawExchange(server.port(), rawGet("/rank/healthz"));
    EXPECT_EQ(health.status, 200) << health.head;
    EXPECT_EQ(health.body, "ok\nstorage: answering\nranking: answering\n");
    EXPECT_EQ(rawExchange(server.port(), rawGet("/rank/healthz", "", "HEAD")).status, 200);
    EXPECT_EQ(rawExchange(server.port(), rawGet("/healthz")).status, 404) << "under the base path only";
}

TEST(MetricsTest, CountsRequestsByEndpointAndStatusInThePrometheusTextFormat) {
    TempDir dir;
    // One registration an hour is the smallest budget that lets the first player in and refuses
    // the second, which yields both a 200 and a 429 for the same endpoint.
    RankdProcess server(dir.path() / "data", {"--registrations-per-hour", "1"});
    {
        RankdClient client(server.port());
        TestPlayer mia = player(1);
        client.registerOk(mia);
        EXPECT_EQ(client.registerPlayer(player(2)).status, 429);
        EXPECT_EQ(client.rank(mia.id).status, 200);
        // Asked twice on purpose: a count of 2 shows that the counter adds up instead of only
        // being set, and keeps the 404 total apart from the 200 total.
        EXPECT_EQ(client.rank(999).status, 404);
        EXPECT_EQ(client.rank(999).status, 404);
        EXPECT_EQ(client.rankingAll().status, 200);
        EXPECT_EQ(client.get("/nothing-here").status, 404);
    }
    // Each request is counted as its answer goes out, before its connection reads the next one.
    const RawReply metrics = rawExchange(server.port(), rawGet("/metrics"));
    ASSERT_EQ(metrics.status, 200) << metrics.head;
    EXPECT_NE(metrics.head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos)
        << metrics.head;
    const std::string& text = metrics.body;
    // The player_rank figures belong together: one 200 and two 404 answers make 3 timed requests,
    // so both the histogram's count and its "+Inf" bucket must be 3. The two series expected at 0
    // must still be printed, because sample() gives -1 for a missing one.
    const struct {
        std::string series;
        double value;
    } expected[] = {
        {R"(wordlark_requests_total{endpoint="player_insert",status="200"})", 1},
        {R"(wordlark_requests_total{endpoint="player_insert",status="429"})", 1},
        {R"(wordlark_requests_total{endpoint="player_rank",status="200"})", 1},
        {R"(wordlark_requests_total{endpoint="player_rank",status="404"})", 2},
        {R"(wordlark_requests_total{endpoint="ranking_all",status="200"})", 1},
        {R"(wordlark_requests_total{endpoint="other",status="404"})", 1},
        {R"(wordlark_request_duration_seconds_count{endpoint="player_rank"})", 3},
        {R"(wordlark_request_duration_seconds_bucket{endpoint="player_rank",le="+Inf"})", 3},
        {R"(wordlark_limit_refusals_total{limit="registrations"})", 1},
        {R"(wordlark_limit_refusals_total{limit="uploads"})", 0},
        {R"(wordlark_errors_total{kind="storage"})", 0},
    };
    for (const auto& e : expected) EXPECT_EQ(sample(text, e.series), e.value) << e.series << "\n" << text;

    // A lower bound, so that another connection not yet closed does not fail the test.
    EXPECT_GE(sample(text, "wordlark_open_connections"), 1) << "the scrape's own";
    // Every line a comment or a sample; histogram buckets never fall.
    const std::regex line(
        R"(^(# (HELP|TYPE) .+|[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+)$)");
    std::istringstream lines(text);
    // Buckets are cumulative, each one including those with a smaller bound, so the values may
    // stay level or rise from line to line.
    double lastBucket = 0;
    for (std::string each; std::getline(lines, each);) {
        EXPECT_TRUE(std::regex_match(each, line)) << each;
        // The prefix stops before the le label and so takes in every bucket of this one endpoint.
        // Mixing endpoints would compare the last bucket of one with the first of the next, which
        // may rightly be lower.
        if (each.starts_with(R"(wordlark_request_duration_seconds_bucket{endpoint="player_rank")")) {
            const double value = std::stod(each.substr(each.rfind(' ') + 1));
            EXPECT_GE(value, lastBucket) << each;
            lastBucket = value;
        }
    }
}

TEST(MetricsTest, OnlyDirectRequestsFromTheAllowedRangesMayReadThem) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string headers;
        int status;
    } cases[] = {
        {{}, "", 200},
        {{}, "X-Forwarded-For: 203.0.113.9\r\n", 404},  // through a proxy on this machine: from outside
        {{}, "Forwarded: for=203.0.113.9\r\n", 404},
        {{"--trusted-proxy", "127.0.0.1"}, "X-Forwarded-For: 127.0.0.1\r\n", 404},
        {{"--metrics-from", "10.0.0.0/8"}, "", 404},
        {{"--metrics-from", "10.0.0.0/8,127.0.0.1"}, "", 200},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own options, so it needs its own process, and the counter gives each a
        // fresh folder: data0, data1 and so on.
        RankdProcess server(dir.path() / ("data" + std::to_string(n++)), c.args);
        EXPECT_EQ(rawExchange(server.port(), rawGet("/metrics", c.headers)).status, c.status) << c.headers;
    }
}

TEST(TrustedRangeTest, ClientsInATrustedRangeGetTheLimitsTimesTheFactor) {
    TempDir dir;
    const struct {
        std::string forwardedFor;
        int accepted;
    } cases[] = {
        {"203.0.113.9", 6},   // a school in the trusted range: 2 an hour times 3
        {"198.51.100.7", 2},  // anyone else
        {"203.0.113.77", 6},  // the range's other addresses each have their own budget
    };
    RankdProcess server(dir.path() / "data",
                        {"--registrations-per-hour", "2", "--trusted-proxy", "127.0.0.1", "--trusted-range",
                         "203.0.113.0/24", "--trusted-range-factor", "3"});
    httplib::Client http("127.0.0.1", server.port());
    // The query is already percent-encoded ("%3D"), so the client must send it as written.
    http.set_url_encode(false);
    // Declared outside the loops so that no two registrations share a key.
    std::uint64_t key = 1;
    for (const auto& c : cases) {
        int accepted = 0;
        // Ten tries go past the largest budget, 2 times 3, so the count shows where the limit cuts
        // in: 6 accepted and 4 not, or 2 and 8.
        for (int i = 0; i < 10; ++i) {
            const auto answer =
                http.Get("/player_insert.php?flag=1&playername=S2lk&country=VFc%3D&age=7&gender=F",
                         {{"X-Player-Key", testKey(key++)}, {"X-Forwarded-For", c.forwardedFor}});
            ASSERT_TRUE(answer);
            accepted += answer->status == 200 ? 1 : 0;
        }
        EXPECT_EQ(accepted, c.accepted) << c.forwardedFor;
    }
}

}  // namespace
}  // namespace rankd::test
