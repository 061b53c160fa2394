/*
 * Forwards audio and HTTP calls to a wrapped port and adds a JSON line for the commands among
 * them; plain queries pass through unrecorded. A sound is traced after the inner call, because its
 * record needs the channel that call returns, and an HTTP request before it, because sending moves
 * the request away. Both wrappers hold plain references, so the ports and the shared TraceWriter
 * must outlive them.
 */
#include "app/trace.h"

namespace wordlark {

TraceWriter::TraceWriter(const std::string& path, std::function<double()> clock) : clock_(std::move(clock)) {
    file_ = std::fopen(path.c_str(), "w");
}

TraceWriter::~TraceWriter() {
    if (file_) std::fclose(file_);
}

void TraceWriter::write(nlohmann::json record) {
    if (!file_) return;
    // A time already in the record wins over the clock.
    if (!record.contains("t")) record["t"] = clock_();
    // Invalid UTF-8 would make dump throw; this handler writes a replacement character instead,
    // which also covers a body cut mid-character.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

int TracingAudio::load(const std::string& file) {
    int id = inner_.load(file);
    if (id) names_[id] = file;
    return id;
}

int TracingAudio::play(int sound, int channel, int loops, int fadeInMs) {
    int used = inner_.play(sound, channel, loops, fadeInMs);
    auto it = names_.find(sound);
    trace_.write({{"type", "sound"},
                  {"file", it == names_.end() ? std::string() : it->second},
                  {"channel", used},
                  {"loops", loops},
                  {"fade_in_ms", fadeInMs}});
    return used;
}

void TracingAudio::pause(int channel) {
    inner_.pause(channel);
    trace_.write({{"type", "channel"}, {"what", "pause"}, {"channel", channel}});
}

void TracingAudio::resume(int channel) {
    inner_.resume(channel);
    trace_.write({{"type", "channel"}, {"what", "resume"}, {"channel", channel}});
}

std::uint64_t TracingHttp::send(engine::HttpRequest request, Handler onAnswer) {
    // Long bodies (photo uploads) are cut: the trace is for reading, not for replaying.
    constexpr size_t kMaxBody = 2048;
    std::string body =
        request.body.size() > kMaxBody ? request.body.substr(0, kMaxBody) + "..." : request.body;
    trace_.write({{"type", "http"},
                  {"method", request.method},
                  {"url", request.url},
                  {"body", body},
                  {"body_bytes", request.body.size()}});
    return inner_.send(std::move(request), std::move(onAnswer));
}

}  // namespace wordlark
