#pragma once
// Asks the ranking service directly, beside the app: plain requests with or without a player key, each
// answered in real time and waited for within a bound. Also registers the other children who were on
// the board before this visit.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/sdl/curl_http.h"
#include "net/encoding.h"
#include "net/player_key.h"

namespace wordlark::testing {

struct ServiceAnswer {
    bool answered = false;  // false: a network failure, or no answer within the bound
    int status = 0;
    std::string body;
};

// Sends one request on `http` and polls it on this thread until the answer is in, at most `limit`.
inline ServiceAnswer sendAndWait(engine::CurlHttp& http, engine::HttpRequest request,
                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::optional<engine::HttpAnswer> answer;
    http.send(std::move(request), [&](const engine::HttpAnswer& a) { answer = a; });
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!answer && std::chrono::steady_clock::now() < end) {
        http.poll();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!answer || answer->networkError) return {};
    return {true, answer->status, answer->body};
}

class ServiceProbe {
public:
    explicit ServiceProbe(std::string baseUrl) : base_(std::move(baseUrl)) {}

    // GET `path` (after the base URL), with the player key header when `key` is not empty.
    ServiceAnswer get(const std::string& path, const std::string& key = {}) {
        engine::HttpRequest request;
        request.url = base_ + path;
        if (!key.empty()) request.headers.emplace_back(kPlayerKeyHeader, key);
        return sendAndWait(http_, std::move(request));
    }

    // The whole ranking list as the service answers it; null when it gave no JSON array.
    nlohmann::json rankingList() {
        const ServiceAnswer a = get("ranking_all.php?");
        nlohmann::json list = nlohmann::json::parse(a.body, nullptr, false);
        return a.answered && a.status == 200 && list.is_array() ? list : nlohmann::json();
    }

    // The player's rank as the service answers it ("" without an answer).
    std::string rankOf(long long id) {
        const ServiceAnswer a = get("player_rank.php?&playerid=" + std::to_string(id));
        return a.answered && a.status == 200 ? a.body : std::string();
    }

    // Another child: registered under `key` with a total score; the id, or 0 when the service refused.
    long long addPlayer(const std::string& name, const std::string& country, int age,
                        const std::string& gender, long long totalScore, const std::string& key) {
        const ServiceAnswer reg =
            get("player_insert.php?flag=1&playername=" + encoded(name) + "&country=" + encoded(country) +
                    "&age=" + std::to_string(age) + "&gender=" + gender,
                key);
        if (!reg.answered || reg.status != 200) return 0;
        const long long id = std::strtoll(reg.body.c_str(), nullptr, 10);
        if (id <= 0) return 0;
        const ServiceAnswer score = get("player_insert.php?flag=3&total_score=" + std::to_string(totalScore) +
                                            "&level_reached=1&id=" + std::to_string(id),
                                        key);
        return score.answered && score.status == 200 ? id : 0;
    }

private:
    static std::string encoded(const std::string& text) { return percentEncode(base64Encode(text)); }

    std::string base_;
    engine::CurlHttp http_;
};

}  // namespace wordlark::testing
