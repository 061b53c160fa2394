#pragma once
// The ranking service client: one request per operation, answers handled on the event thread. It speaks
// the protocol and hands back what the service said (an id, a rank, a list, a refusal); it keeps no
// player state of its own. The player session (app/player_session.h) decides what to ask and applies the
// results to the player record.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "engine/ports/files.h"
#include "engine/ports/http.h"
#include "engine/ports/system.h"
#include "net/player_record.h"

namespace wordlark {

// How a request ended.
enum class Outcome {
    Answered,      // the service answered with a 2xx status
    Refused,       // the service answered with any other status
    NetworkError,  // no answer at all
    NotSent,       // nothing went out (no player key could be had)
};

// The status the service gives a request whose player key does not match the player id.
inline constexpr int kStatusForbidden = 403;

// A status by which the service took a request: any 2xx.
constexpr bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

struct WriteResult {
    Outcome outcome = Outcome::NotSent;
    int status = 0;
    std::string body;  // the service's reason, for a refusal

    bool refusedKey() const { return outcome == Outcome::Refused && status == kStatusForbidden; }
};

struct Registration {
    Outcome outcome = Outcome::NotSent;
    std::optional<long long> id;  // set only for a 2xx answer that is a player id
    int status = 0;
    std::string body;
};

struct RankAnswer {
    bool answered = false;  // any answer counts; only a network failure does not
    std::string text;       // the answer's body, as the protocol hands it on
};

struct ListAnswer {
    bool answered = false;
    std::optional<nlohmann::json> list;  // set when the body decodes to a JSON array
};

class RankingClient {
public:
    RankingClient(engine::Http& http, engine::Console& console, engine::Files& files, engine::System& system,
                  std::string baseUrl);

    // Registers a player with `values` (name, country, age, gender). The first registration makes the
    // player key (see player_key.h); without one nothing is sent and `done` gets NotSent at once.
    void register_player(const PlayerValues& values, std::function<void(const Registration&)> done);
    // Profile update of player `id` with `values` and the photo flag.
    void save_remote_mysql(const PlayerValues& values, long long id, int withphoto,
                           std::function<void(const WriteResult&)> done = {});
    // Score submission of player `id`: the level table summary.
    void submit_total_score(const LevelSummary& summary, long long id,
                            std::function<void(const WriteResult&)> done = {});
    // Deletes player `id` at the service (the record, the photo and the rank), with the player key. The
    // service answers "deleted" also for a player already gone.
    void delete_player(long long id, std::function<void(const WriteResult&)> done = {});
    // Own rank of player `id`: the answer's text.
    void fetch_player_rank(long long id, std::function<void(const RankAnswer&)> done);
    // The whole ranking list.
    void fetch_ranking_all(std::function<void(const ListAnswer&)> done);
    // Uploads a file of the documents folder; false (nothing sent) when it cannot be read.
    bool uploadBinary(const std::string& fileName, const std::string& url,
                      std::function<void(const engine::HttpAnswer&)> completion = {});
    // Downloads player `id`'s photo into the temporary folder as id + ".jpg"; `done(true)` when written.
    // Showing it is the caller's part. The service hands out only the photo of the key's own player.
    void download_player_photo(long long id, std::function<void(bool)> done = {});
    const std::string& baseUrl() const { return baseUrl_; }

private:
    using Handler = engine::Http::Handler;
    // Adds the player key header; without a usable key file a console line says why.
    void addPlayerKey(engine::HttpRequest& request);
    void get(const std::string& address, bool namesPlayer, Handler onAnswer);

    engine::Http& http_;
    engine::Console& console_;
    engine::Files& files_;
    engine::System& system_;
    std::string baseUrl_;
};

}  // namespace wordlark
