/*
 * Receives stop and hangup signals by waiting for them, so the reactions run as ordinary code and
 * not inside a signal handler. The signals must be blocked first, and threads inherit the mask of
 * their creator, so blockStopSignals belongs before other threads start. A stop ends the watcher,
 * while a hangup keeps it waiting.
 */
#include "app/signal_watcher.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include "common/request_log.h"

namespace rankd {
namespace {

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stopRequestedWithin(std::chrono::milliseconds timeout) {
    const sigset_t set = watchedSignals();
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Worked out anew on each pass, so a SIGHUP or an interruption does not extend the
        // timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // 1,500 ms becomes 1 second and 500,000,000 nanoseconds, as tv_nsec must stay below a
        // billion.
        const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                            static_cast<long>(left.count() % 1'000'000'000)};
        const int received = sigtimedwait(&set, nullptr, &wait);
        if (received == SIGHUP) {
            reopenLogFile();
        } else if (received == SIGINT || received == SIGTERM) {
            return true;
        } else if (received < 0 && errno != EINTR) {
            return false;  // EAGAIN: the time is up
        }
    }
}

SignalWatcher::SignalWatcher(std::function<void()> onStop, std::function<void()> onHangup) {
    blockStopSignals();
    const sigset_t set = watchedSignals();
    thread_ = std::thread([set, onStop = std::move(onStop), onHangup = std::move(onHangup)] {
        while (true) {
            int received = 0;
            if (sigwait(&set, &received) != 0) continue;
            if (received == SIGHUP) {
                if (onHangup) onHangup();
                continue;
            }
            // Also runs when the destructor sends the signal, so what onStop uses must still exist
            // then.
            onStop();
            return;
        }
    });
}

SignalWatcher::~SignalWatcher() {
    // Wakes the watcher when no signal came; a second stop request is harmless.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

}  // namespace rankd
