/*
 * Groups score submissions from many threads into shared store writes without a thread of its own.
 * Each caller queues a Waiter that lives on its stack, and a caller that finds a free slot takes
 * up to kMaxBatch waiters, writes them with mutex_ released, marks them done and wakes the next
 * writer. mutex_ guards waiting_, inFlight_ and the done flags.
 */
#include "ranking/score_batcher.h"

#include <algorithm>

namespace rankd {

bool ScoreBatcher::submit(const ScoreUpdate& update) {
    Waiter me{&update, false, false, nullptr, {}};
    std::unique_lock lock(mutex_);
    waiting_.push_back(&me);
    while (!me.done) {
        // An empty queue here means another thread has this waiter in its running batch, so all
        // that is left is to wait.
        if (inFlight_ >= kBatchesInFlight || waiting_.empty()) {
            me.wake.wait(lock);
            continue;
        }
        const auto end = waiting_.begin() + static_cast<std::ptrdiff_t>(std::min(waiting_.size(), kMaxBatch));
        const std::vector<Waiter*> batch(waiting_.begin(), end);
        waiting_.erase(waiting_.begin(), end);
        ++inFlight_;
        lock.unlock();
        write(batch);
        lock.lock();
        --inFlight_;
        for (Waiter* waiter : batch) {
            waiter->done = true;
            // Notifying under mutex_ matters: once done is seen, the waiter returns and its
            // condition variable goes with its stack frame.
            if (waiter != &me) waiter->wake.notify_one();
        }
        wakeNextWriter();
    }
    if (me.failure) std::rethrow_exception(me.failure);
    return me.applied;
}

void ScoreBatcher::wakeNextWriter() {
    if (inFlight_ < kBatchesInFlight && !waiting_.empty()) waiting_.front()->wake.notify_one();
}

void ScoreBatcher::write(const std::vector<Waiter*>& batch) {
    std::vector<ScoreUpdate> updates;
    updates.reserve(batch.size());
    for (const Waiter* waiter : batch) updates.push_back(*waiter->update);
    try {
        const std::vector<bool> applied = store_.updateScoresWithKey(updates);
        std::vector<std::pair<PlayerId, Score>> scores;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i]->applied = applied[i];
            if (applied[i]) scores.emplace_back(updates[i].id, updates[i].totalScore);
        }
        board_.setScores(scores);
    } catch (...) {
        // Every caller of the batch hears of it (a board write that fails past the commit included,
        // which only running out of memory does).
        for (Waiter* waiter : batch) waiter->failure = std::current_exception();
    }
}

}  // namespace rankd
