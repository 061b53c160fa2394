/*
 * Limits how often the same error reaches the log, while counting each one for the metrics.
 * logError passes an error through one process-wide RepeatedErrors, which either returns the line
 * to write or only counts it. Count lines come out of countLines, driven both by later errors and
 * by the ErrorCountWriter thread. processMutex guards the shared table; the per-kind totals are
 * atomics outside it.
 */
#include "common/error_log.h"

#include <array>
#include <atomic>

#include "common/request_log.h"

namespace rankd {
namespace {

std::mutex processMutex;
RepeatedErrors processErrors;
std::array<std::atomic<std::uint64_t>, kErrorKinds> logged{};

void writeAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) writeLogLine(line);
}

}  // namespace

std::string_view errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::storage:
            return "storage";
        case ErrorKind::internal:
            return "internal";
        case ErrorKind::ranking:
            return "ranking";
    }
    return "internal";
}

std::optional<std::string> RepeatedErrors::report(ErrorKind kind, std::string_view message,
                                                  Clock::time_point now) {
    std::string line = std::string(errorKindName(kind)) + " error: " + foldedOntoOneLine(message);
    auto found = counted_.find(line);
    // The limit applies to new messages only; one already in the table is still counted under its
    // own line.
    if (found == counted_.end() && counted_.size() >= kMaxCountedMessages) {
        // A flood of different messages: counted together under their kind.
        line = std::string(errorKindName(kind)) + " error: other messages";
        found = counted_.find(line);
        if (found == counted_.end()) {
            // Starts at 1, not 0, because this error is not written itself and must show up in the
            // count line.
            counted_.emplace(line, Counted{line, now + kErrorCountInterval, 1});
            return std::nullopt;
        }
    }
    if (found != counted_.end()) {
        ++found->second.more;
        return std::nullopt;
    }
    counted_.emplace(line, Counted{line, now + kErrorCountInterval, 0});
    return line;
}

// With a time it handles the entries whose second has ended; without one it takes all and leaves
// the table empty. Example: a first error at 0 s and 41 repeats give "(41 more in the last
// second)" at 1 s, and if nothing follows, the entry is erased at 2 s.
std::vector<std::string> RepeatedErrors::countLines(std::optional<Clock::time_point> now) {
    std::vector<std::string> lines;
    for (auto it = counted_.begin(); it != counted_.end();) {
        Counted& counted = it->second;
        if (now && counted.secondEnds > *now) {
            ++it;
            continue;
        }
        if (counted.more == 0) {  // a quiet second: the next one is written at once again
            it = counted_.erase(it);
            continue;
        }
        lines.push_back(counted.line + " (" + std::to_string(counted.more) + " more in the last second)");
        counted.more = 0;
        if (now) {
            counted.secondEnds = *now + kErrorCountInterval;
            ++it;
        } else {
            it = counted_.erase(it);
        }
    }
    return lines;
}

std::vector<std::string> RepeatedErrors::due(Clock::time_point now) { return countLines(now); }

std::vector<std::string> RepeatedErrors::drain() { return countLines(std::nullopt); }

void logError(ErrorKind kind, std::string_view message) {
    logged[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    std::optional<std::string> line;
    std::vector<std::string> counts;
    {
        const std::lock_guard lock(processMutex);
        const auto now = RepeatedErrors::Clock::now();
        // Runs before report() so that an entry whose second ended quietly is erased first;
        // otherwise this error would only be counted instead of written at once.
        counts = processErrors.due(now);  // also without the writer thread (tests of parts)
        line = processErrors.report(kind, message, now);
    }
    // Written after the lock is released, so a slow stderr does not hold up other threads' errors;
    // the counts go first because they concern earlier ones.
    writeAll(counts);
    if (line) writeLogLine(*line);
}

std::uint64_t errorsLogged(ErrorKind kind) {
    return logged[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed);
}

ErrorCountWriter::ErrorCountWriter() {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // Waking four times a second brings a count line out about 250 ms after its second
            // ends at the latest. An early wake-up does no harm, since due() compares times
            // itself.
            wake_.wait_for(lock, kErrorCountInterval / 4);
            std::vector<std::string> counts;
            {
                // Taken while mutex_ is held; logError takes processMutex alone, so the two locks
                // cannot deadlock.
                const std::lock_guard errorsLock(processMutex);
                counts = stopping_ ? processErrors.drain() : processErrors.due(RepeatedErrors::Clock::now());
            }
            writeAll(counts);
        }
    });
}

ErrorCountWriter::~ErrorCountWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace rankd
