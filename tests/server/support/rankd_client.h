#pragma once
// A client that speaks the app's protocol to a running wordlark-rankd, with the X-Player-Key header.
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rankd::test {

struct Answer {
    int status = 0;  // 0: no answer (network failure)
    std::string body;
    std::string contentType;
};

struct TestPlayer {
    std::string name = "Mia";
    std::string country = "TW";
    int age = 7;
    std::string gender = "F";
    std::string key;  // 32 lower-case hex digits; empty sends no header
    std::int64_t id = 0;
};

// A distinct well-formed key per `n`.
std::string testKey(std::uint64_t n);

class RankdClient {
public:
    explicit RankdClient(int port, std::string basePath = "/");

    Answer get(const std::string& pathAndQuery, const std::optional<std::string>& key = std::nullopt);
    Answer post(const std::string& path, const std::string& body, const std::optional<std::string>& key,
                const std::string& contentType = "application/x-www-form-urlencoded");

    // The app's requests, built exactly as the app builds them.
    Answer registerPlayer(const TestPlayer& player);
    // Registers and stores the new id in `player`; fails the test on anything but 200.
    void registerOk(TestPlayer& player);
    Answer updateProfile(const TestPlayer& player, int withPhoto = 0);
    Answer submitScore(const TestPlayer& player, std::int64_t totalScore, int levelReached = 1);
    Answer rank(std::int64_t id);
    Answer rankingAll();
    Answer uploadPhoto(const TestPlayer& player, const std::string& jpeg);
    Answer downloadPhoto(const TestPlayer& player);

private:
    static std::optional<std::string> keyOf(const TestPlayer& player);
    std::string basePath_;
    std::unique_ptr<httplib::Client> http_;  // held by pointer so that the client can be replaced
};

}  // namespace rankd::test
