#pragma once
// The ranking service client: one request per operation, answers handled on the event thread.
#include <functional>
#include <optional>
#include <string>

#include "engine/ports/http.h"
#include "net/player_record.h"

namespace wordlark {

class App;

class RankingClient {
public:
    explicit RankingClient(App& app);

    // Registers a record that is not connected, with the defaults of the record rules (device name,
    // device country, age 0, "M"), or with `values` when given (the profile's Save). On an answer the
    // record becomes connected with the new id and is saved. `done(true)` on success.
    // The first registration makes the player key (see player_key.h); without one nothing is sent.
    void register_player(std::function<void(bool)> done = {});
    void register_player(const PlayerValues& values, std::function<void(bool)> done = {});
    // Profile update; sent and forgotten. The id is `values.playerId`, else the current one; without
    // either nothing is sent.
    void save_remote_mysql(const PlayerValues& values);
    // The level table summary of `myapp.gamelevel`. `done(true)` when the service answered.
    void submit_total_score(std::function<void(bool)> done = {});
    // The answer's text becomes `player_rank_position`, then `onRankAnswered` runs.
    void fetch_player_rank(std::function<void(bool)> done = {});
    // Replaces `myapp.ranking_data` when the answer is a JSON array, then calls `onRankingReplaced`.
    // `done(true)` when the list was replaced.
    void fetch_ranking_all(std::function<void(bool)> done = {});
    // Uploads a file of the documents folder; false (nothing sent) when it cannot be read.
    bool uploadBinary(const std::string& fileName, const std::string& url,
                      std::function<void(const engine::HttpAnswer&)> completion = {});
    // Downloads player `id`'s photo into the temporary folder as id + ".jpg"; `done(true)` when written.
    // Showing it is the caller's part. The service hands out only the photo of the key's own player.
    void download_player_photo(long long id, std::function<void(bool)> done = {});
    std::string baseUrl() const;

    // Takes the player id from the stored record when it is connected and holds one; keeps the current
    // id otherwise. Every operation that names the player calls it while there is no current id.
    void loadFromRecord();

    // The current player id (from the record or the registration) and the photo flag of this run.
    std::optional<long long> playerId;
    int withphoto = 0;
    std::string player_rank_position;
    std::function<void()> onRankingReplaced;
    std::function<void()> onRankAnswered;

private:
    using Handler = engine::Http::Handler;
    std::optional<long long> currentPlayerId();
    // Adds the player key header; without a usable key file a console line says why.
    void addPlayerKey(engine::HttpRequest& request);
    void get(const std::string& address, bool namesPlayer, Handler onAnswer);
    void onRegistered(const PlayerValues& sent, const engine::HttpAnswer& answer,
                      const std::function<void(bool)>& done);

    App& app_;
};

}  // namespace wordlark
