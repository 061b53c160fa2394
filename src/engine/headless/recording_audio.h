#pragma once
// Audio without a device: remembers every sound loaded and played, and every pause and resume, so tests
// and traces can read them. Channel 1 keeps its looping music; one-shot sounds end at once.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ports/audio.h"

namespace engine {

struct AudioEvent {
    double timeMs;
    std::string what;  // "play", "pause", "resume"
    std::string file;
    int channel;
    int loops;
    int fadeInMs;
};

class RecordingAudio : public Audio {
public:
    explicit RecordingAudio(std::function<double()> clock, std::string resourceDir = {});
    int load(const std::string& file) override;
    int play(int sound, int channel, int loops, int fadeInMs) override;
    void pause(int channel) override;
    void resume(int channel) override;
    bool busy(int channel) const override;
    bool paused(int channel) const override;
    int soundOn(int channel) const override;
    int loadedCount() const override { return static_cast<int>(files_.size()); }

    const std::vector<AudioEvent>& events() const { return events_; }
    // Files played since index `from` of the event list.
    std::vector<std::string> playedFiles(size_t from = 0) const;
    void clearEvents() { events_.clear(); }
    std::function<void(const AudioEvent&)> onEvent;  // traces

private:
    void record(AudioEvent e);
    std::function<double()> clock_;
    std::string resourceDir_;
    std::map<std::string, int> ids_;
    std::vector<std::string> files_;
    struct Channel {
        int sound = 0;
        bool paused = false;
        bool looping = false;
    };
    std::map<int, Channel> channels_;
    int nextFree_ = 2;
    std::vector<AudioEvent> events_;
};

}  // namespace engine
