#pragma once
// Turns SIGINT and SIGTERM into a call on an ordinary thread. Construct it before any other thread
// starts: it blocks both signals in the calling thread, and threads started later inherit that.
#include <pthread.h>

#include <functional>
#include <thread>

namespace rankd {

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts afterwards; call it
// first thing in main() when threads start before the watcher (the HTTP front's pools do).
void blockStopSignals();

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::thread thread_;
};

}  // namespace rankd
