#pragma once
// The request log lines of one event loop, written to stderr together: kLogBatchDelay after the first
// line of a batch, or at once when kLogBatchBytes have gathered, and whatever is left when the batch
// ends. Under load one write carries the lines of many requests instead of one write each; a line is
// never split between writes, so lines of different loops never mix.
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace rankd {

inline constexpr std::chrono::milliseconds kLogBatchDelay{50};
inline constexpr std::size_t kLogBatchBytes = 16 * 1024;

class LogBatch {
public:
    // Only `loop`'s thread may add lines.
    explicit LogBatch(boost::asio::io_context& loop);
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // `line` on one line, without its time and newline.
    void add(std::string_view line);
    void flush();

private:
    std::string pending_;
    boost::asio::steady_timer timer_;
    bool timerSet_ = false;
};

}  // namespace rankd
