/*
 * Turns test calls into the app's HTTP requests and the replies into plain Answer values. The
 * request methods build a path and query from a TestPlayer or plain values and go through get() or
 * post(), which put basePath_ in front and add the key header when there is one. A player is
 * registered first, because profile, score and photo requests carry the id that registerOk()
 * stores.
 */
#include "support/rankd_client.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_encoding.h"

namespace rankd::test {
namespace {

constexpr time_t kTimeoutSeconds = 10;

// A request that got no response becomes a default Answer with status 0, so tests check a network
// failure like any other status.
Answer toAnswer(const httplib::Result& result) {
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Content-Type")};
}

httplib::Headers headersFor(const std::optional<std::string>& key) {
    httplib::Headers headers;
    if (key) headers.emplace("X-Player-Key", *key);
    return headers;
}

}  // namespace

// The first 16 digits are fixed and the last 16 are n in hex with leading zeros, so n = 10 ends in
// 000000000000000a. The buffer holds 32 digits and the closing NUL.
std::string testKey(std::uint64_t n) {
    char key[33];
    std::snprintf(key, sizeof key, "%016llx%016llx", 0xfeedfacecafebeefull,
                  static_cast<unsigned long long>(n));
    return key;
}

RankdClient::RankdClient(int port, std::string basePath)
    : basePath_(std::move(basePath)), http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    http_->set_url_encode(false);  // targets go out exactly as built
    http_->set_keep_alive(true);
    http_->set_connection_timeout(kTimeoutSeconds, 0);
    http_->set_read_timeout(kTimeoutSeconds, 0);
    http_->set_write_timeout(kTimeoutSeconds, 0);
}

Answer RankdClient::get(const std::string& pathAndQuery, const std::optional<std::string>& key) {
    return toAnswer(http_->Get(basePath_ + pathAndQuery, headersFor(key)));
}

Answer RankdClient::post(const std::string& path, const std::string& body,
                         const std::optional<std::string>& key, const std::string& contentType) {
    return toAnswer(http_->Post(basePath_ + path, headersFor(key), body, contentType.c_str()));
}

// An empty key becomes nullopt, so headersFor() leaves the header out instead of sending it
// without a value.
std::optional<std::string> RankdClient::keyOf(const TestPlayer& player) {
    return player.key.empty() ? std::nullopt : std::optional<std::string>(player.key);
}

Answer RankdClient::registerPlayer(const TestPlayer& player) {
    return get("player_insert.php?flag=1&playername=" + queryBase64(player.name) +
                   "&country=" + queryBase64(player.country) + "&age=" + std::to_string(player.age) +
                   "&gender=" + percentEncoded(player.gender),
               keyOf(player));
}

void RankdClient::registerOk(TestPlayer& player) {
    const Answer answer = registerPlayer(player);
    // ASSERT_EQ returns from this function only: the caller runs on with player.id unchanged
    // unless it checks for a fatal failure.
    ASSERT_EQ(answer.status, 200) << answer.body;
    player.id = std::stoll(answer.body);
}

Answer RankdClient::updateProfile(const TestPlayer& player, int withPhoto) {
    return get("player_insert.php?flag=2&playername=" + queryBase64(player.name) +
                   "&country=" + queryBase64(player.country) + "&age=" + std::to_string(player.age) +
                   "&gender=" + percentEncoded(player.gender) + "&id=" + std::to_string(player.id) +
                   "&withphoto=" + std::to_string(withPhoto),
               keyOf(player));
}

Answer RankdClient::submitScore(const TestPlayer& player, std::int64_t totalScore, int levelReached) {
    return get("player_insert.php?flag=3&total_score=" + std::to_string(totalScore) +
                   "&level_reached=" + std::to_string(levelReached) + "&id=" + std::to_string(player.id),
               keyOf(player));
}

Answer RankdClient::rank(std::int64_t id) { return get("player_rank.php?&playerid=" + std::to_string(id)); }

Answer RankdClient::rankingAll() { return get("ranking_all.php?"); }

// A form body reads '+' as a space, so the Base64 photo is percent-encoded too. Id 12 uploads as
// 12.jpg, the name downloadPhoto() asks for.
Answer RankdClient::uploadPhoto(const TestPlayer& player, const std::string& jpeg) {
    return post("playerimage.php",
                "image_file=" + queryBase64(jpeg) + "&image_filename=" + std::to_string(player.id) + ".jpg",
                keyOf(player));
}

Answer RankdClient::downloadPhoto(const TestPlayer& player) {
    return get(std::to_string(player.id) + ".jpg", keyOf(player));
}

}  // namespace rankd::test
