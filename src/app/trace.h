#pragma once
// The trace file: one JSON object a line for each scene event, sound, channel pause and resume, HTTP
// request and advert event, each with the time in ms. Audio and HTTP are traced by wrapping their ports.
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ports/audio.h"
#include "engine/ports/http.h"

namespace wordlark {

class TraceWriter {
public:
    TraceWriter(const std::string& path, std::function<double()> clock);
    ~TraceWriter();
    bool ok() const { return file_ != nullptr; }
    void write(nlohmann::json record);

private:
    std::FILE* file_ = nullptr;
    std::function<double()> clock_;
};

class TracingAudio : public engine::Audio {
public:
    TracingAudio(engine::Audio& inner, TraceWriter& trace) : inner_(inner), trace_(trace) {}
    int load(const std::string& file) override;
    int play(int sound, int channel, int loops, int fadeInMs) override;
    void pause(int channel) override;
    void resume(int channel) override;
    bool busy(int channel) const override { return inner_.busy(channel); }
    bool paused(int channel) const override { return inner_.paused(channel); }
    int soundOn(int channel) const override { return inner_.soundOn(channel); }
    int loadedCount() const override { return inner_.loadedCount(); }

private:
    engine::Audio& inner_;
    TraceWriter& trace_;
    std::map<int, std::string> names_;
};

class TracingHttp : public engine::Http {
public:
    TracingHttp(engine::Http& inner, TraceWriter& trace) : inner_(inner), trace_(trace) {}
    std::uint64_t send(engine::HttpRequest request, Handler onAnswer) override;
    void poll() override { inner_.poll(); }
    size_t inFlight() const override { return inner_.inFlight(); }
    void setTimeoutMs(long ms) override { inner_.setTimeoutMs(ms); }

private:
    engine::Http& inner_;
    TraceWriter& trace_;
};

}  // namespace wordlark
