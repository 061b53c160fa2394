#pragma once
// Sound on Web Audio, with the channel model of the desktop: channel 1 carries the looping music (fade-in,
// pause, resume), every other sound plays once on the first free channel from 2 up. Sounds are fetched
// and decoded whole in the background; a sound asked to play before it has arrived starts when it does.
// The browser lets sound out only after the first touch: until then the context waits, and the music
// that was started begins with that touch.
#include "engine/ports/audio.h"

namespace engine {

class WebAudio : public Audio {
public:
    int load(const std::string& file) override;
    int play(int sound, int channel, int loops, int fadeInMs) override;
    void pause(int channel) override;
    void resume(int channel) override;
    bool busy(int channel) const override;
    bool paused(int channel) const override;
    int soundOn(int channel) const override;
    int loadedCount() const override;
    // The page was hidden (everything holds) or shown again.
    void suspend(bool suspended);
};

}  // namespace engine
