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
    void register_player(std::function<void(bool)> done = {});
    void register_player(const PlayerValues& values, std::function<void(bool)> done = {});
    // Profile update; sent and forgotten.
    void save_remote_mysql(const PlayerValues& values);
    // The level table summary of `myapp.gamelevel`.
    void submit_total_score(std::function<void(bool)> done = {});
    void fetch_player_rank(std::function<void(bool)> done = {});
    // Replaces `myapp.ranking_data` when the answer is a JSON array, then calls `onRankingReplaced`.
    void fetch_ranking_all(std::function<void(bool)> done = {});
    // Uploads a file of the documents folder; false (nothing sent) when it cannot be read.
    bool uploadBinary(const std::string& fileName, const std::string& url,
                      std::function<void(const engine::HttpAnswer&)> completion = {});
    std::string baseUrl() const;

    // The current player id (from the record or the registration) and the photo flag of this run.
    std::optional<long long> playerId;
    int withphoto = 0;
    std::string player_rank_position;
    std::function<void()> onRankingReplaced;
    std::function<void()> onRankAnswered;

private:
    App& app_;
};

}  // namespace wordlark
