#pragma once
// Players not seen for a long time are forgotten: at start and then once a day, every player whose
// last request with their key lies more than the retention time back is removed with the photo and
// the rank (RankingService::forgetPlayersSeenBefore).
//
// RetentionSweep is the schedule on a clock it is handed (so tests move time as they like);
// RetentionThread runs it on the system clock beside the service.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include "storage/player_store.h"

namespace rankd {

inline constexpr std::size_t kDefaultForgetAfterDays = 400;
inline constexpr WallSeconds kSecondsPerDay = 24 * 60 * 60;
// After a sweep that failed (storage unreachable) the next try comes this much later.
inline constexpr WallSeconds kSweepRetrySeconds = 60 * 60;

class RetentionSweep {
public:
    // `forget` removes the players seen before the cutoff it is given and says how many.
    using Forget = std::function<std::size_t(WallSeconds cutoff)>;
    RetentionSweep(std::size_t forgetAfterDays, Forget forget);

    // Sweeps when a sweep is due at `now` (the first call always is); the next is then due a day
    // later, or kSweepRetrySeconds later when this one failed. Returns whether it swept.
    bool runIfDue(WallSeconds now);
    WallSeconds nextDue() const { return nextDue_; }

private:
    WallSeconds retention_;
    Forget forget_;
    bool started_ = false;
    WallSeconds nextDue_ = 0;
};

class RetentionThread {
public:
    // Runs `sweep` on the system clock whenever it is due, until destroyed.
    explicit RetentionThread(RetentionSweep& sweep);
    ~RetentionThread();
    RetentionThread(const RetentionThread&) = delete;
    RetentionThread& operator=(const RetentionThread&) = delete;

private:
    RetentionSweep& sweep_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rankd
