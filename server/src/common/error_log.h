#pragma once
// Errors in the log without a flood: the first of a kind and message is written at once; the same
// again within the next second is only counted, and once a second a line gives the count
// ("storage error: ... (42 more in the last second)"), until a second passes without one. A PostgreSQL
// outage under load then writes a line a second instead of one per failed request (besides each
// request's own line). Messages are folded onto one line.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rankd {

enum class ErrorKind { storage, internal, ranking };
inline constexpr std::size_t kErrorKinds = 3;
std::string_view errorKindName(ErrorKind kind);  // "storage", "internal", "ranking"

inline constexpr std::chrono::seconds kErrorCountInterval{1};
// Distinct messages counted at once; more within a second are counted together per kind.
inline constexpr std::size_t kMaxCountedMessages = 64;

// The counting, on a clock the caller gives (so tests need no waiting).
class RepeatedErrors {
public:
    using Clock = std::chrono::steady_clock;
    // The line to write now, or nothing when this one is only counted.
    std::optional<std::string> report(ErrorKind kind, std::string_view message, Clock::time_point now);
    // The count lines whose second has ended by `now`.
    std::vector<std::string> due(Clock::time_point now);
    // Every count still open (at the end).
    std::vector<std::string> drain();

private:
    struct Counted {
        std::string line;
        Clock::time_point secondEnds;
        std::uint64_t more = 0;
    };
    std::vector<std::string> countLines(std::optional<Clock::time_point> now);
    std::map<std::string, Counted> counted_;
};

// Writes an error through the process's one RepeatedErrors and counts it by kind for the metrics.
void logError(ErrorKind kind, std::string_view message);
// Errors logged by kind since the start.
std::uint64_t errorsLogged(ErrorKind kind);

// Writes the counts as their seconds end, on a thread of its own, and whatever is open when it goes.
class ErrorCountWriter {
public:
    ErrorCountWriter();
    ~ErrorCountWriter();
    ErrorCountWriter(const ErrorCountWriter&) = delete;
    ErrorCountWriter& operator=(const ErrorCountWriter&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rankd
