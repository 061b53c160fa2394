// Placeholder bodies until the ranking client lands.
#include "net/ranking_client.h"

#include "app/app.h"

namespace wordlark {

RankingClient::RankingClient(App& app) : app_(app) {}
void RankingClient::register_player(std::function<void(bool)> done) {
    if (done) done(false);
}
void RankingClient::register_player(const PlayerValues&, std::function<void(bool)> done) {
    if (done) done(false);
}
void RankingClient::save_remote_mysql(const PlayerValues&) {}
void RankingClient::submit_total_score(std::function<void(bool)> done) {
    if (done) done(false);
}
void RankingClient::fetch_player_rank(std::function<void(bool)> done) {
    if (done) done(false);
}
void RankingClient::fetch_ranking_all(std::function<void(bool)> done) {
    if (done) done(false);
}
bool RankingClient::uploadBinary(const std::string&, const std::string&, std::function<void(const engine::HttpAnswer&)>) { return false; }
std::string RankingClient::baseUrl() const { return app_.settings().rankingUrl; }

}  // namespace wordlark
