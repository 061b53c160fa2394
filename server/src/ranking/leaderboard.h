#pragma once
// Where ranks come from: every player's total score, and ranks derived from them. Two kinds stand
// behind this interface: the in-process index of a single service (the default), and a board
// shared by several service instances (Redis). The ranking service tells the board of each
// committed change; a shared board also hears of other instances' changes through itself.
#include <boost/asio/any_io_executor.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "storage/player.h"
#include "storage/player_store.h"

namespace rankd {

struct BoardRank {
    enum class State { ranked, unknownPlayer, unavailable };
    State state = State::unavailable;  // unavailable: ask the store instead (a shared board being rebuilt)
    std::uint64_t rank = 0;
};

class Leaderboard {
public:
    virtual ~Leaderboard() = default;

    // At start: fills the board from `store` when it needs it (always for the in-process index).
    virtual void load(PlayerStore& store) = 0;
    // After a committed write: the player now has `score` (a new player included).
    virtual void setScore(PlayerId id, Score score) = 0;
    // 1 + the number of players with a higher score.
    virtual BoardRank rankOf(PlayerId id) = 0;
    // The same without holding up the event loop `loop` it is asked on: `done` runs on that loop; a
    // board in memory answers at once, inside this call.
    using RankDone = std::function<void(BoardRank)>;
    virtual void askRank(PlayerId id, const boost::asio::any_io_executor& loop, RankDone done) {
        (void)loop;
        done(rankOf(id));
    }
    // After committed writes of several players at once.
    virtual void setScores(const std::vector<std::pair<PlayerId, Score>>& scores) {
        for (const auto& [id, score] : scores) setScore(id, score);
    }
    // After a committed registration: a new player with score 0 (a score written meanwhile stays).
    virtual void addPlayer(PlayerId id) { setScore(id, 0); }
    // After a committed deletion: the player has no rank any more (nothing when it had none).
    virtual void removePlayer(PlayerId id) = 0;
    virtual std::size_t size() = 0;
    // Whether other instances change the board too, so that nothing derived from it may be kept here.
    virtual bool shared() const = 0;

    // For keeping the ranking list of an unshared board: the player's score, and the rank of a score.
    virtual std::optional<Score> scoreOf(PlayerId id) = 0;
    virtual std::uint64_t rankOfScore(Score score) = 0;
    // Whether it answers now (a shared board over the network may not).
    virtual bool answering() { return true; }
    // Whether ranks come from it now, not from the store (a shared board until confirmed).
    virtual bool complete() { return true; }
};

}  // namespace rankd
