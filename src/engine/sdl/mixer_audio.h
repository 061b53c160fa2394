#pragma once
// Sound through SDL_mixer: channel 1 carries the looping music, the others one-shot sounds. Sounds are
// loaded whole into memory and kept for the run. Every channel plays with headroom and the mix goes
// through a limiter, so sounds that play at once never add up to clipping.
#include <SDL_mixer.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sdl/mix_limiter.h"

#include "engine/console.h"
#include "engine/ports/audio.h"

namespace engine {

class MixerAudio : public Audio {
public:
    // `appName` names the program in the one line a machine without sound gets.
    MixerAudio(std::string resourceDir, Console& console, std::string appName = {});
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

    // The output rate and how many frames the device has been given so far.
    int sampleRate() const { return sampleRate_; }
    std::uint64_t framesMixed() const;
    // Blocks until the device has been given `frames` frames, or `timeoutMs` of real time has passed;
    // false on time-out. Lets a run on a virtual clock keep pace with the audio device.
    bool waitForFrames(std::uint64_t frames, int timeoutMs) const;

private:
    static void SDLCALL postMix(void* self, Uint8* stream, int len);
    std::string resourceDir_;
    Console& console_;
    bool open_ = false;
    std::map<std::string, int> ids_;
    std::vector<Mix_Chunk*> chunks_;
    int sampleRate_ = 0, outputChannels_ = 0;
    std::unique_ptr<MixLimiter> limiter_;
    mutable std::mutex mixed_;
    mutable std::condition_variable mixedMore_;
    std::uint64_t framesMixed_ = 0;
};

}  // namespace engine
