#pragma once
// Turns SIGINT and SIGTERM (stop) and SIGHUP (open the log file again) into calls on an ordinary
// thread. Construct it before any other thread starts, or call blockStopSignals() first: the signals
// are blocked in the calling thread, and threads started later inherit that.
#include <pthread.h>

#include <chrono>
#include <functional>
#include <thread>

namespace rankd {

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and in every thread it starts afterwards;
// call it first thing in main() when threads start before the watcher (the HTTP front's pools do).
void blockStopSignals();
// Waits up to `timeout` for SIGINT or SIGTERM (blocked as above); true when one came. SIGHUP meanwhile
// opens the log file again. For waits before the watcher runs (storage not answering at start).
bool stopRequestedWithin(std::chrono::milliseconds timeout);

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onStop, std::function<void()> onHangup = {});
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::thread thread_;
};

}  // namespace rankd
