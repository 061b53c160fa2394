#pragma once
// The sound port. Channel 1 is the music channel (looping, fade-in, pause, resume); every other sound is
// played once on any free channel.
#include <string>

namespace engine {

inline constexpr int kAnyChannel = -1;
inline constexpr int kLoopForever = -1;
inline constexpr int kMusicChannel = 1;

class Audio {
public:
    virtual ~Audio() = default;
    // Loads a sound file whole into memory (resource name or absolute path); 0 when it cannot be loaded.
    virtual int load(const std::string& file) = 0;
    // Plays a loaded sound. `loops` is the number of extra plays, kLoopForever for an endless loop.
    // Returns the channel used, or -1 when nothing played.
    virtual int play(int sound, int channel = kAnyChannel, int loops = 0, int fadeInMs = 0) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    // Busy: playing or paused.
    virtual bool busy(int channel) const = 0;
    virtual bool paused(int channel) const = 0;
    // The sound that occupies a channel (0 when idle).
    virtual int soundOn(int channel) const = 0;
    virtual int loadedCount() const = 0;

    // Loads (cached) and plays once on any free channel.
    int playFile(const std::string& file) {
        int s = load(file);
        return s ? play(s) : -1;
    }
};

}  // namespace engine
