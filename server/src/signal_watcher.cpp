#include "signal_watcher.h"

#include <csignal>

namespace rankd {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> onSignal) {
    blockStopSignals();
    const sigset_t set = stopSignals();
    thread_ = std::thread([set, onSignal = std::move(onSignal)] {
        int received = 0;
        sigwait(&set, &received);
        onSignal();
    });
}

SignalWatcher::~SignalWatcher() {
    // Wakes the watcher when no signal came; a second stop request is harmless.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

}  // namespace rankd
