/*
 * Keeps the bookkeeping of a mixer without making sound. load turns a file name into an id, play
 * checks that id and picks a channel, and each play, pause or resume goes through record into the
 * event list. Channel state is kept for looping sounds alone, and busy, paused and soundOn read
 * it.
 */
#include "engine/headless/recording_audio.h"

#include <filesystem>

namespace engine {

RecordingAudio::RecordingAudio(std::function<double()> clock, std::string resourceDir)
    : clock_(std::move(clock)), resourceDir_(std::move(resourceDir)) {}

int RecordingAudio::load(const std::string& file) {
    auto it = ids_.find(file);
    if (it != ids_.end()) return it->second;
    if (!resourceDir_.empty()) {
        std::error_code ec;
        std::string p = !file.empty() && file[0] == '/' ? file : resourceDir_ + "/" + file;
        // A missing file gets 0 and is not remembered, so a later load looks on disk again.
        if (!std::filesystem::is_regular_file(p, ec)) return 0;
    }
    files_.push_back(file);
    // The id is the file's index plus one: the first file, at index 0, gets 1, and play subtracts
    // it again.
    int id = static_cast<int>(files_.size());
    ids_[file] = id;
    return id;
}

void RecordingAudio::record(AudioEvent e) {
    events_.push_back(e);
    if (onEvent) onEvent(e);
    // At 100001 events the oldest 50000 go, leaving 50001, so an index saved earlier for
    // playedFiles no longer marks the same event.
    if (events_.size() > 100000) events_.erase(events_.begin(), events_.begin() + 50000);
}

int RecordingAudio::play(int sound, int channel, int loops, int fadeInMs) {
    if (sound <= 0 || sound > static_cast<int>(files_.size())) return -1;
    if (channel == kAnyChannel) {
        channel = nextFree_;
        // Hands out channels 2 to 16 in turn, then 2 again, so channel 1 is left to callers that
        // name it.
        nextFree_ = nextFree_ >= 16 ? 2 : nextFree_ + 1;
    }
    if (loops != 0) channels_[channel] = {sound, false, true};
    record({clock_(), "play", files_[static_cast<size_t>(sound - 1)], channel, loops, fadeInMs});
    return channel;
}

void RecordingAudio::pause(int channel) {
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second.paused = true;
    record({clock_(), "pause", {}, channel, 0, 0});
}

void RecordingAudio::resume(int channel) {
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second.paused = false;
    record({clock_(), "resume", {}, channel, 0, 0});
}

bool RecordingAudio::busy(int channel) const { return channels_.count(channel) > 0; }

bool RecordingAudio::paused(int channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second.paused;
}

int RecordingAudio::soundOn(int channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0 : it->second.sound;
}

std::vector<std::string> RecordingAudio::playedFiles(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < events_.size(); ++i)
        if (events_[i].what == "play") out.push_back(events_[i].file);
    return out;
}

}  // namespace engine
