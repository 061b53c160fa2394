#pragma once
// The app's protocol: each endpoint takes the raw query or form text and the X-Player-Key header,
// validates every value and answers.
//
//   player_insert.php  flag=1 register (key required) -> the new id as the whole body
//                      flag=2 profile update, flag=3 score (key of that id) -> "ok"
//   player_rank.php    playerid -> the rank as the whole body
//   ranking_all.php    no fields -> JSON array of the best players
//   playerimage.php    form image_file (Base64 JPEG), image_filename ("<id>.jpg") (key of that id) -> "ok"
//   <id>.jpg           the player's own photo (key of that id)
//   player_delete.php  form id (key of that id) -> "deleted": the player, the photo and the rank are
//                      gone (also when they were before)
//
// A malformed request gets 400 and a short reason, a key that does not fit 403; neither changes anything.
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "protocol/reply.h"
#include "ranking/ranking_service.h"

namespace rankd {

// Upper bound of a form body, percent-encoded Base64 photo included.
inline constexpr std::size_t kMaxFormBodyBytes = 2 * 1024 * 1024;

class Endpoints {
public:
    explicit Endpoints(RankingService& service) : service_(service) {}

    // `playerKey` is the X-Player-Key header, when the request has one.
    Reply playerInsert(std::string_view query, std::optional<std::string_view> playerKey);
    Reply playerRank(std::string_view query);
    // Whether a rank may wait (on a shared board), so that the variant below is worth its cost.
    bool rankMayWait() const { return service_.rankMayWait(); }
    // The same without waiting on `places.loop` (see RankingService::askRank): `done` gets the reply there.
    void playerRank(std::string_view query, const AnswerPlaces& places, std::function<void(Reply)> done);
    Reply rankingAll(std::string_view query);
    // 200 "ok" when the storage and the ranking answer, else 503 "failing"; a line for each.
    Reply health();
    Reply uploadPhoto(std::string_view formBody, std::optional<std::string_view> playerKey);
    Reply downloadPhoto(std::string_view idText, std::optional<std::string_view> playerKey);
    Reply deletePlayer(std::string_view formBody, std::optional<std::string_view> playerKey);

private:
    // The player id of a rank query, or the reply refusing it.
    static std::variant<PlayerId, Reply> rankQuery(std::string_view query);

    RankingService& service_;
};

}  // namespace rankd
