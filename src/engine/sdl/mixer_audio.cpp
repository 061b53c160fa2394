#include "engine/sdl/mixer_audio.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
constexpr int kChannels = 16;
// Each channel plays at a quarter of full volume, so four full-scale sounds add up without clipping;
// the limiter's make-up gain brings a single sound back to its recorded level.
constexpr int kHeadroomVolume = MIX_MAX_VOLUME / 4;
constexpr float kMakeUpGain = static_cast<float>(MIX_MAX_VOLUME) / kHeadroomVolume;
// The loudest the mix may get: -1 dB of full scale.
constexpr float kCeiling = 0.891f;
constexpr double kReleaseMs = 250;
// The one line a machine without sound gets, with what to do about it.
std::string noAudioHint(const std::string& appName) {
    const std::string name = appName.empty() ? "the program" : appName;
    return "no audio device, so " + name +
           " plays without sound; to hear it, plug in speakers or headphones, or run a "
           "sound server (sudo apt-get install pipewire-pulse) and start " +
           name + " again";
}

// ALSA prints its own errors while SDL looks for a sound card; the one line above says it all.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

MixerAudio::MixerAudio(std::string resourceDir, Console& console, std::string appName)
    : resourceDir_(std::move(resourceDir)), console_(console) {
    snd_lib_error_set_handler(quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        console_.line(noAudioHint(appName) + " (" + SDL_GetError() + ")");
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        console_.line(noAudioHint(appName) + " (" + Mix_GetError() + ")");
        return;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(2);  // 0 and 1 are never handed out as "any free channel"
    open_ = true;
    Uint16 format = 0;
    Mix_QuerySpec(&sampleRate_, &format, &outputChannels_);
    if (format == AUDIO_S16SYS) {
        Mix_Volume(-1, kHeadroomVolume);
        limiter_ =
            std::make_unique<MixLimiter>(kMakeUpGain, kCeiling, sampleRate_, outputChannels_, kReleaseMs);
    } else {
        console_.line("audio output is not 16-bit; the mix plays without its limiter");
    }
    Mix_SetPostMix(&MixerAudio::postMix, this);
}

// On the audio thread, with the mixed buffer of every channel.
void SDLCALL MixerAudio::postMix(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<MixerAudio*>(self);
    if (audio->limiter_)
        audio->limiter_->process(reinterpret_cast<std::int16_t*>(stream),
                                 static_cast<std::size_t>(len) / sizeof(std::int16_t));
    {
        std::lock_guard<std::mutex> lock(audio->mixed_);
        const int bytesPerFrame =
            static_cast<int>(sizeof(std::int16_t)) * std::max(1, audio->outputChannels_);
        audio->framesMixed_ += static_cast<std::uint64_t>(len / bytesPerFrame);
    }
    audio->mixedMore_.notify_all();
}

std::uint64_t MixerAudio::framesMixed() const {
    std::lock_guard<std::mutex> lock(mixed_);
    return framesMixed_;
}

bool MixerAudio::waitForFrames(std::uint64_t frames, int timeoutMs) const {
    if (!open_) return false;
    std::unique_lock<std::mutex> lock(mixed_);
    return mixedMore_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return framesMixed_ >= frames; });
}

MixerAudio::~MixerAudio() {
    if (open_) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::load(const std::string& file) {
    auto it = ids_.find(file);
    if (it != ids_.end()) return it->second;
    if (!open_) return 0;
    std::string path = !file.empty() && file[0] == '/' ? file : resourceDir_ + "/" + file;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        console_.line("cannot load sound " + file);
        ids_[file] = 0;
        return 0;
    }
    chunks_.push_back(c);
    int id = static_cast<int>(chunks_.size());
    ids_[file] = id;
    return id;
}

int MixerAudio::play(int sound, int channel, int loops, int fadeInMs) {
    if (!open_ || sound <= 0 || sound > static_cast<int>(chunks_.size())) return -1;
    Mix_Chunk* c = chunks_[static_cast<size_t>(sound - 1)];
    int ch = channel == kAnyChannel ? -1 : channel;
    int used = fadeInMs > 0 ? Mix_FadeInChannel(ch, c, loops, fadeInMs) : Mix_PlayChannel(ch, c, loops);
    return used;
}

void MixerAudio::pause(int channel) {
    if (open_) Mix_Pause(channel);
}
void MixerAudio::resume(int channel) {
    if (open_) Mix_Resume(channel);
}
bool MixerAudio::busy(int channel) const { return open_ && (Mix_Playing(channel) || Mix_Paused(channel)); }
bool MixerAudio::paused(int channel) const { return open_ && Mix_Paused(channel); }

int MixerAudio::soundOn(int channel) const {
    if (!busy(channel)) return 0;
    Mix_Chunk* c = Mix_GetChunk(channel);
    for (size_t i = 0; i < chunks_.size(); ++i)
        if (chunks_[i] == c) return static_cast<int>(i + 1);
    return 0;
}

}  // namespace engine
