#pragma once
// Score submissions that arrive together are written together: one statement and one commit for all
// of them, then one board write, and only then is each of their callers answered. A caller that
// finds fewer than kBatchesInFlight batches running writes what is waiting (its own included) as
// the next batch; the others wait for theirs. So one submission alone goes out at once, and under
// load batches grow to what piles up during a commit. Thread-safe; for a store that takes concurrent
// calls and a shared board.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "ranking/leaderboard.h"
#include "storage/player_store.h"

namespace rankd {

inline constexpr std::size_t kBatchesInFlight = 2;
inline constexpr std::size_t kMaxBatch = 64;

class ScoreBatcher {
public:
    ScoreBatcher(PlayerStore& store, Leaderboard& board) : store_(store), board_(board) {}

    // Waits until `update` is committed and on the board (true) or refused for its key (false);
    // throws StorageError when its batch failed (then nothing of it was committed). The caller keeps
    // two submissions of one player from being here at once.
    bool submit(const ScoreUpdate& update);

private:
    struct Waiter {
        const ScoreUpdate* update;
        bool done = false;
        bool applied = false;
        std::exception_ptr failure;
        std::condition_variable wake;  // done, or a batch may start: each waiter is woken alone
    };

    void write(const std::vector<Waiter*>& batch);
    // With mutex_ held: the first waiter is woken to write the next batch, when one may start.
    void wakeNextWriter();

    PlayerStore& store_;
    Leaderboard& board_;
    std::mutex mutex_;
    std::vector<Waiter*> waiting_;  // not yet in a batch
    std::size_t inFlight_ = 0;
};

}  // namespace rankd
