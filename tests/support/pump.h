#pragma once
// Runs the app's frames until `done` holds, for at most `limit` of real time: for tests whose answers
// come from something real (a service on loopback, a helper program) rather than from the virtual clock.
#include <chrono>

#include "support/harness.h"
#include "support/real_time.h"

namespace wordlark::testing {

template <class Done>
bool pumpUntil(Harness& h, Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return repeatUntil(
        done, [&h] { h.frames(1); }, limit);
}

}  // namespace wordlark::testing
