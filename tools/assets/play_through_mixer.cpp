// Plays recordings the way the desktop app does, without a sound card, and writes what reaches the device.
// SDL_mixer is opened as the app opens it (44100 Hz, 16-bit, stereo, 1024-frame buffers); each file is
// loaded with Mix_LoadWAV (so decoded and converted by the same library calls as in the app), mixed at the
// app's channel volume and passed, buffer by buffer, through the app's limiter with its make-up gain.
//
// Usage: play_through_mixer OUT_DIR FILE...
// Writes OUT_DIR/N.raw (signed 16-bit little-endian, interleaved) for the N-th file, counted from 0, and
// prints one line per file: "N RATE CHANNELS FRAMES PATH". Exits non-zero when a file does not load.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sdl/mix_limiter.h"

namespace {
// As in engine/sdl/mixer_audio.cpp.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kHeadroomVolume = MIX_MAX_VOLUME / 4;
constexpr float kMakeUpGain = static_cast<float>(MIX_MAX_VOLUME) / kHeadroomVolume;
constexpr float kCeiling = 0.891f;
constexpr double kReleaseMs = 250;

// One sound alone on a channel: SDL_MixAudioFormat onto a silent buffer at the channel's volume, then the
// post-mix limiter. The sound starts at a buffer's start, as Mix_PlayChannel makes it do.
std::vector<std::int16_t> play(const Mix_Chunk* chunk) {
    const std::size_t count = chunk->alen / sizeof(std::int16_t);
    const std::size_t block = static_cast<std::size_t>(kBufferFrames) * kChannels;
    const std::size_t blocks = (count + block - 1) / block;
    std::vector<std::int16_t> out(blocks * block, 0);
    std::vector<std::int16_t> in(count);
    std::memcpy(in.data(), chunk->abuf, count * sizeof(std::int16_t));
    engine::MixLimiter limiter(kMakeUpGain, kCeiling, kRate, kChannels, kReleaseMs);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::int16_t* buffer = out.data() + b * block;
        const std::size_t n = std::min(block, count - std::min(count, b * block));
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(buffer),
                           reinterpret_cast<const Uint8*>(in.data() + b * block), AUDIO_S16SYS,
                           static_cast<Uint32>(n * sizeof(std::int16_t)),
                           kHeadroomVolume * chunk->volume / MIX_MAX_VOLUME);
        limiter.process(buffer, block);
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: play_through_mixer OUT_DIR FILE...\n");
        return 2;
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, kChannels, kBufferFrames) != 0) {
        std::fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
        return 1;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || rate != kRate || channels != kChannels) {
        std::fprintf(stderr, "mixer opened at %d Hz, %d channels, format %#x, not as the app asks\n", rate,
                     channels, format);
        return 1;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        Mix_Chunk* chunk = Mix_LoadWAV(argv[i]);
        if (!chunk) {
            std::fprintf(stderr, "%s: %s\n", argv[i], Mix_GetError());
            ++failed;
            continue;
        }
        std::vector<std::int16_t> out = play(chunk);
        const std::size_t frames = chunk->alen / sizeof(std::int16_t) / kChannels;
        Mix_FreeChunk(chunk);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(i - 2) + ".raw";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(out.data(), sizeof(std::int16_t), out.size(), f) != out.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(f);
        std::printf("%d %d %d %zu %s\n", i - 2, rate, channels, frames, argv[i]);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    return failed ? 1 : 0;
}
