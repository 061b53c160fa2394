#include "net/ranking_client.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "net/encoding.h"
#include "net/player_key.h"

namespace wordlark {

namespace {

constexpr const char* kInsertPath = "player_insert.php";
constexpr const char* kRankPath = "player_rank.php";
constexpr const char* kRankingPath = "ranking_all.php";
constexpr const char* kPhotoSuffix = ".jpg";
constexpr const char* kPlayerFile = "playerinfo.json";
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr std::string_view kSpaces = " \t\r\n\v\f";
constexpr std::size_t kExcerptBytes = 40;

constexpr const char* kNetworkError = "Network error!";
constexpr const char* kDownloadFailed = "Network error - download failed";

// A name or a country code as it travels: Base64 of its bytes, then percent-encoded.
std::string encodedText(std::string_view text) { return percentEncode(base64Encode(text)); }

// The registration's answer as a player id: a decimal number of digits only, whitespace around it
// allowed, from 1 up to the largest 64-bit signed integer.
std::optional<long long> playerIdFromAnswer(std::string_view body) {
    const std::size_t first = body.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t last = body.find_last_not_of(kSpaces);
    const std::string_view text = body.substr(first, last - first + 1);
    if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return static_cast<long long>(id);
}

// The start of an answer, printable, for a diagnostic line.
std::string excerpt(std::string_view body) {
    std::string out;
    for (const char ch : body.substr(0, kExcerptBytes)) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x20 && c < 0x7F ? ch : '?');
    }
    if (body.size() > kExcerptBytes) out += "...";
    return out;
}

// The player key for a registration: the stored one, or a new one saved first. Nothing (and a console
// line) when neither can be had.
std::optional<std::string> registrationKey(const PlayerKeyFile& file, engine::System& system, engine::Console& console) {
    PlayerKeyFile::Loaded loaded = file.load();
    if (loaded.status == PlayerKeyFile::Status::Ok) return std::move(loaded.key);
    if (loaded.status == PlayerKeyFile::Status::Unreadable) {
        console.line(std::string("registration not sent: ") + kPlayerKeyFile + " cannot be read");
        return std::nullopt;
    }
    if (loaded.status == PlayerKeyFile::Status::Malformed)
        console.line(std::string(kPlayerKeyFile) + " is malformed; a new player key replaces it");
    std::optional<std::string> key = newPlayerKey(system);
    if (!key) {
        console.line("registration not sent: no random source for the player key");
        return std::nullopt;
    }
    std::string error;
    if (!file.save(*key, &error)) {
        console.line(std::string("registration not sent: cannot save ") + kPlayerKeyFile + ": " + error);
        return std::nullopt;
    }
    return key;
}

}  // namespace

RankingClient::RankingClient(App& app) : app_(app) {}

std::string RankingClient::baseUrl() const { return app_.settings().rankingUrl; }

void RankingClient::loadFromRecord() {
    if (!isConnected(app_.myapp.playerinfo)) return;
    const auto& info = app_.engine().system.info();
    if (auto id = playerValuesFromRecord(app_.myapp.playerinfo, info.deviceName, info.country).playerId)
        playerId = id;
}

std::optional<long long> RankingClient::currentPlayerId() {
    if (!playerId) loadFromRecord();
    return playerId;
}

void RankingClient::addPlayerKey(engine::HttpRequest& request) {
    const PlayerKeyFile file(app_.util.files(), kPlayerKeyFile);
    PlayerKeyFile::Loaded loaded = file.load();
    if (loaded.tightened) app_.console().line(std::string(kPlayerKeyFile) + " was readable by others; now private");
    switch (loaded.status) {
        case PlayerKeyFile::Status::Ok:
            request.headers.emplace_back(kPlayerKeyHeader, std::move(loaded.key));
            return;
        case PlayerKeyFile::Status::Missing:
            app_.console().line(std::string(kPlayerKeyFile) + " is missing; the request goes without the player key");
            return;
        case PlayerKeyFile::Status::Malformed:
            app_.console().line(std::string(kPlayerKeyFile) + " is malformed; the request goes without the player key");
            return;
        case PlayerKeyFile::Status::Unreadable:
            app_.console().line(std::string(kPlayerKeyFile) +
                                " cannot be read; the request goes without the player key");
            return;
    }
}

void RankingClient::get(const std::string& address, bool namesPlayer, Handler onAnswer) {
    engine::HttpRequest request;
    request.method = "GET";
    request.url = baseUrl() + address;
    if (namesPlayer) addPlayerKey(request);
    app_.engine().http.send(std::move(request), std::move(onAnswer));
}

void RankingClient::register_player(std::function<void(bool)> done) {
    const auto& info = app_.engine().system.info();
    register_player(playerValuesFromRecord(app_.myapp.playerinfo, info.deviceName, info.country), std::move(done));
}

void RankingClient::register_player(const PlayerValues& values, std::function<void(bool)> done) {
    const PlayerKeyFile file(app_.util.files(), kPlayerKeyFile);
    std::optional<std::string> key = registrationKey(file, app_.engine().system, app_.console());
    if (!key) {
        if (done) done(false);
        return;
    }
    engine::HttpRequest request;
    request.method = "GET";
    request.url = baseUrl() + kInsertPath + "?flag=1&playername=" + encodedText(values.name) +
                  "&country=" + encodedText(values.country) + "&age=" + std::to_string(values.age) +
                  "&gender=" + percentEncode(values.gender);
    request.headers.emplace_back(kPlayerKeyHeader, std::move(*key));
    app_.engine().http.send(std::move(request), [this, values, done = std::move(done)](const engine::HttpAnswer& a) {
        onRegistered(values, a, done);
    });
}

void RankingClient::onRegistered(const PlayerValues& sent, const engine::HttpAnswer& answer,
                                 const std::function<void(bool)>& done) {
    if (answer.networkError) {
        app_.console().line(kNetworkError);
        if (done) done(false);
        return;
    }
    const std::optional<long long> id = playerIdFromAnswer(answer.body);
    if (!id) {
        app_.console().line("registration failed: the answer is not a player id: \"" + excerpt(answer.body) + "\"");
        if (done) done(false);
        return;
    }
    app_.console().line("mysql_player_id:" + std::to_string(*id));
    playerId = id;

    const nlohmann::json& info = app_.myapp.playerinfo;
    nlohmann::json record = info.is_array() && !info.empty() && info.front().is_object() ? info.front()
                                                                                        : nlohmann::json::object();
    record["connected"] = true;
    record["mysql_player_id"] = *id;
    record["playerid"] = *id;
    record["country"] = sent.country;
    record["playername"] = sent.name;
    record["gender"] = sent.gender;
    record["age"] = sent.age;
    record["rank_position"] = 0;
    app_.myapp.playerinfo = withRecord(info, record);
    app_.util.savedata(kPlayerFile, engine::Folder::Documents, app_.myapp.playerinfo);
    if (done) done(true);
}

void RankingClient::save_remote_mysql(const PlayerValues& values) {
    const std::optional<long long> id = values.playerId ? values.playerId : currentPlayerId();
    if (!id) {
        app_.console().line("profile update not sent: no player id yet");
        return;
    }
    get(std::string(kInsertPath) + "?flag=2&playername=" + encodedText(values.name) +
            "&country=" + encodedText(values.country) + "&age=" + std::to_string(values.age) +
            "&gender=" + percentEncode(values.gender) + "&id=" + std::to_string(*id) +
            "&withphoto=" + std::to_string(withphoto),
        true, [](const engine::HttpAnswer&) {});
}

void RankingClient::submit_total_score(std::function<void(bool)> done) {
    const std::optional<long long> id = currentPlayerId();
    if (!id) {
        app_.console().line("score not sent: no player id yet");
        if (done) done(false);
        return;
    }
    const LevelSummary summary = levelSummary(app_.myapp.gamelevel);
    get(std::string(kInsertPath) + "?flag=3&total_score=" + std::to_string(summary.total_score) +
            "&level_reached=" + std::to_string(summary.level_reached) + "&id=" + std::to_string(*id),
        true, [this, done = std::move(done)](const engine::HttpAnswer& a) {
            app_.console().line(a.networkError ? kNetworkError : "saved!");
            if (done) done(!a.networkError);
        });
}

void RankingClient::fetch_player_rank(std::function<void(bool)> done) {
    const std::optional<long long> id = currentPlayerId();
    if (!id) {
        app_.console().line("rank not asked: no player id yet");
        if (done) done(false);
        return;
    }
    get(std::string(kRankPath) + "?&playerid=" + std::to_string(*id), false,
        [this, done = std::move(done)](const engine::HttpAnswer& a) {
            if (a.networkError) {
                app_.console().line(kNetworkError);
                if (done) done(false);
                return;
            }
            app_.console().line(" Player rank :" + a.body);
            player_rank_position = a.body;
            if (onRankAnswered) onRankAnswered();
            if (done) done(true);
        });
}

void RankingClient::fetch_ranking_all(std::function<void(bool)> done) {
    get(std::string(kRankingPath) + "?", false, [this, done = std::move(done)](const engine::HttpAnswer& a) {
        if (a.networkError) {
            app_.console().line(kNetworkError);
            if (done) done(false);
            return;
        }
        nlohmann::json list = nlohmann::json::parse(a.body, nullptr, false);
        if (!list.is_array()) {
            app_.console().line("ranking list answer is not a JSON array; the list is kept");
            if (done) done(false);
            return;
        }
        app_.myapp.ranking_data = std::move(list);
        app_.console().line("total player:" + std::to_string(app_.myapp.ranking_data.size()));
        if (onRankingReplaced) onRankingReplaced();
        if (done) done(true);
    });
}

bool RankingClient::uploadBinary(const std::string& fileName, const std::string& url,
                                 std::function<void(const engine::HttpAnswer&)> completion) {
    const std::optional<std::string> bytes = app_.util.files().read(fileName, engine::Folder::Documents);
    if (!bytes) return false;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.contentType = kFormType;
    request.body = "image_file=" + percentEncode(base64Encode(*bytes)) + "&image_filename=" + percentEncode(fileName);
    addPlayerKey(request);
    app_.engine().http.send(std::move(request), [completion = std::move(completion)](const engine::HttpAnswer& a) {
        if (completion) completion(a);
    });
    return true;
}

void RankingClient::download_player_photo(long long id, std::function<void(bool)> done) {
    const std::string name = std::to_string(id) + kPhotoSuffix;
    engine::HttpRequest request;
    request.method = "GET";
    request.url = baseUrl() + name;
    request.downloadTo = app_.util.files().path(name, engine::Folder::Temporary);
    addPlayerKey(request);
    app_.engine().http.send(std::move(request), [this, done = std::move(done)](const engine::HttpAnswer& a) {
        if (a.networkError) app_.console().line(kDownloadFailed);
        if (done) done(!a.networkError);
    });
}

}  // namespace wordlark
