#pragma once
// Sound through SDL_mixer: channel 1 carries the looping music, the others one-shot sounds. Sounds are
// loaded whole into memory and kept for the run.
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/ports/audio.h"

namespace engine {

class MixerAudio : public Audio {
public:
    MixerAudio(std::string resourceDir, Console& console);
    ~MixerAudio() override;
    bool ok() const { return open_; }
    int load(const std::string& file) override;
    int play(int sound, int channel, int loops, int fadeInMs) override;
    void pause(int channel) override;
    void resume(int channel) override;
    bool busy(int channel) const override;
    bool paused(int channel) const override;
    int soundOn(int channel) const override;
    int loadedCount() const override { return static_cast<int>(chunks_.size()); }

private:
    std::string resourceDir_;
    Console& console_;
    bool open_ = false;
    std::map<std::string, int> ids_;
    std::vector<Mix_Chunk*> chunks_;
};

}  // namespace engine
