#pragma once
// Waiting on real processes (helper programs, servers) without sleeping: `step` (a frame, a poll) is
// repeated until `done` holds or `limit` of real time has passed. True when done.
#include <chrono>
#include <thread>

namespace wordlark::testing {

template <class Done, class Step>
bool repeatUntil(Done done, Step step, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
        std::this_thread::yield();
    }
    return true;
}

}  // namespace wordlark::testing
