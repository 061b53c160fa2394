#pragma once
// The one console sink for diagnostics. Everything the app prints goes through here, so a run writes to
// standard output and a test can read back the lines.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Console {
public:
    using Sink = std::function<void(std::string_view)>;

    // A program makes its console first, with its sink, so that what the backends say while they start
    // goes the same way as everything after.
    explicit Console(Sink sink = {}) : sink_(std::move(sink)) {}

    // Writes one line (no trailing newline in `text`).
    void line(std::string_view text) {
        // A long run keeps the latest lines only.
        if (lines_.size() >= kKeep) lines_.erase(lines_.begin(), lines_.begin() + kKeep / 2);
        lines_.emplace_back(text);
        if (sink_) sink_(text);
    }
    void setSink(Sink sink) { sink_ = std::move(sink); }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    bool contains(std::string_view text) const {
        for (const auto& l : lines_)
            if (l == text) return true;
        return false;
    }

private:
    static constexpr size_t kKeep = 20000;
    std::vector<std::string> lines_;
    Sink sink_;
};

}  // namespace engine
