/*
 * Gathers time-stamped lines in one string, which a size limit, a timer or the destructor empties
 * through the same flush.
 */
#include "http/log_batch.h"

#include "common/request_log.h"

namespace rankd {

LogBatch::LogBatch(boost::asio::io_context& loop) : timer_(loop) { pending_.reserve(kLogBatchBytes + 256); }

LogBatch::~LogBatch() { flush(); }

void LogBatch::add(std::string_view line) {
    appendLogTime(pending_);
    pending_.append(line);
    pending_.push_back('\n');
    if (pending_.size() >= kLogBatchBytes) return flush();
    if (timerSet_) return;
    timerSet_ = true;
    timer_.expires_after(kLogBatchDelay);
    // A flush by size leaves this wait running, so it may fire early for later lines or find
    // nothing.
    timer_.async_wait([this](boost::system::error_code error) {
        timerSet_ = false;
        if (!error) flush();
    });
}

void LogBatch::flush() {
    if (pending_.empty()) return;
    writeLogText(pending_);
    pending_.clear();
}

}  // namespace rankd
