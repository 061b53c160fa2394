/*
 * Removes long-unseen players on a repeating schedule. RetentionSweep decides from the time it is
 * handed whether to call its callback and plans the next run from the outcome. RetentionThread
 * sleeps until that time and calls it again. The mutex guards only the stop flag, and the sweep
 * must outlive the thread, which holds a reference to it.
 */
#include "app/retention_sweep.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "common/request_log.h"

namespace rankd {
namespace {
// The thread looks at the clock at least this often, so that a clock set forward is noticed.
constexpr std::chrono::minutes kLongestWait{10};
}  // namespace

RetentionSweep::RetentionSweep(std::size_t forgetAfterDays, Forget forget)
    : retention_(static_cast<WallSeconds>(forgetAfterDays) * kSecondsPerDay), forget_(std::move(forget)) {}

bool RetentionSweep::runIfDue(WallSeconds now) {
    if (started_ && now < nextDue_) return false;
    started_ = true;
    try {
        // With 400 days the cutoff lies 34,560,000 seconds before now.
        const std::size_t forgotten = forget_(now - retention_);
        writeLogLine("players: " + std::to_string(forgotten) + " not seen for " +
                     std::to_string(retention_ / kSecondsPerDay) + " days forgotten");
        nextDue_ = now + kSecondsPerDay;
    } catch (const std::exception& error) {
        writeLogLine(std::string("players: forgetting those not seen failed, trying again in an hour: ") +
                     error.what());
        nextDue_ = now + kSweepRetrySeconds;
    }
    return true;
}

RetentionThread::RetentionThread(RetentionSweep& sweep) : sweep_(sweep) {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // nextDue() is 0 before the first sweep, so the first wait is zero and the sweep runs
            // at once.
            const WallSeconds left = std::max<WallSeconds>(0, sweep_.nextDue() - systemWallSeconds());
            const auto wait = std::min<std::chrono::seconds>(std::chrono::seconds(left), kLongestWait);
            if (wake_.wait_for(lock, wait, [this] { return stopping_; })) break;
            // Unlocked so that the destructor can set stopping_ during a sweep; its join still
            // waits for that sweep to end.
            lock.unlock();
            sweep_.runIfDue(systemWallSeconds());
            lock.lock();
        }
    });
}

RetentionThread::~RetentionThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace rankd
