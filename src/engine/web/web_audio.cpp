/*
 * Forwards sound calls to the page's JavaScript layer and keeps no state here: what a channel is
 * doing is asked of the page at each query.
 */
#include "engine/web/web_audio.h"

#include "engine/web/js_bridge.h"

namespace engine {

namespace {
constexpr int kPlaying = 1;
constexpr int kPaused = 2;
}  // namespace

int WebAudio::load(const std::string& file) { return wl_audio_load(file.c_str()); }
// A sound number of zero or less is answered with -1 and never reaches the page.
int WebAudio::play(int sound, int channel, int loops, int fadeInMs) {
    if (sound <= 0) return -1;
    return wl_audio_play(sound, channel, loops, fadeInMs);
}
void WebAudio::pause(int channel) { wl_audio_pause(channel); }
void WebAudio::resume(int channel) { wl_audio_resume(channel); }
bool WebAudio::busy(int channel) const { return wl_audio_state(channel) != 0; }
bool WebAudio::paused(int channel) const { return wl_audio_state(channel) == kPaused; }
// Only a playing or paused channel has a sound to name; in other states the answer is 0.
int WebAudio::soundOn(int channel) const {
    int state = wl_audio_state(channel);
    return state == kPlaying || state == kPaused ? wl_audio_sound_on(channel) : 0;
}
int WebAudio::loadedCount() const { return wl_audio_loaded_count(); }
void WebAudio::suspend(bool suspended) { wl_audio_suspend(suspended ? 1 : 0); }

}  // namespace engine
