// The sound mix as the child hears it: the real mixer on SDL's "disk" audio driver, which writes the
// finished mix to a file, while the child spells a long word fast with the shipped recordings. Letter
// sounds and claps pile up (a clap over a letter sound over another clap); the mix must stay out of
// clipping and still sound as loud as a single recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "cards_support.h"
#include "engine/sdl/mixer_audio.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

// Sets an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(std::int16_t), reinterpret_cast<char*>(samples.data()));
    return samples;
}

int peakOf(const std::vector<std::int16_t>& s, size_t from = 0) {
    int peak = 0;
    for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

constexpr int kFullScale = 32767;
constexpr int kStereo = 2;
constexpr double kKeyEveryMs = 180;   // a fast child
constexpr double kClapTailMs = 2500;  // the last clap comes 1 s after the last key and lasts 2.2 s

}  // namespace

TEST(SoundMix, AFastSpellingRunStaysOutOfClippingAndKeepsItsLoudness) {
    TempDir dir;
    const std::string recording = dir.path() + "/mix.raw";
    EnvOverride driver("SDL_AUDIODRIVER", "disk");
    EnvOverride file("SDL_DISKAUDIOFILE", recording);
    size_t typingFrom = 0;
    {
        Harness h{{.mixerAudio = true}};
        engine::MixerAudio* mixer = h.mixer();
        ASSERT_TRUE(mixer && mixer->ok()) << "no disk audio";
        // From a chosen moment on, each virtual frame waits until the device has been given as much audio.
        double syncedAt = 0;
        std::uint64_t framesAt = 0;
        auto inStep = [&](double ms) {
            double end = h.now() + ms;
            while (h.now() < end - 1e-6) {
                h.frames(1);
                auto due =
                    framesAt + static_cast<std::uint64_t>((h.now() - syncedAt) * mixer->sampleRate() / 1000);
                ASSERT_TRUE(mixer->waitForFrames(due, 5000)) << "the audio device stalled";
            }
        };
        // The longest word of the shipped animals, its card run on quickly up to the exercise.
        nlohmann::json list = readVocabularyList(h.app().util, h.eng().console, "animals");
        size_t longest = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (itemWord(list[i]).size() > itemWord(list[longest]).size()) longest = i;
        const std::string word = itemWord(list[longest]);
        ASSERT_GE(word.size(), 8u);
        double t0 = openCard(h, "animals", static_cast<int>(longest) + 1);
        runUntil(h, t0, exerciseAt(static_cast<int>(word.size())) + 1);
        ASSERT_TRUE(h.shows(keyPicture(word[0])));
        // The card's own sounds play out first, in step with the device.
        syncedAt = h.now();
        framesAt = mixer->framesMixed();
        inStep(1500);
        typingFrom = static_cast<size_t>(mixer->framesMixed()) * kStereo;
        for (char letter : word) {
            ASSERT_TRUE(h.tapPicture(keyPicture(letter))) << letter;
            inStep(kKeyEveryMs);
        }
        inStep(kClapTailMs);
    }
    std::vector<std::int16_t> mix = readSamples(recording);
    ASSERT_GT(mix.size(), typingFrom + 44100u) << "the run was recorded";
    const int peak = peakOf(mix), typingPeak = peakOf(mix, typingFrom);
    std::printf("mix peak %d (%.2f dBFS), while typing %d (%.2f dBFS), %zu samples\n", peak,
                20 * std::log10(std::max(1, peak) / double(kFullScale)), typingPeak,
                20 * std::log10(std::max(1, typingPeak) / double(kFullScale)), mix.size());
    EXPECT_LT(peak, kFullScale * 0.95) << "the mix clips";
    EXPECT_GT(typingPeak, kFullScale / 2) << "the mix kept its loudness";
}
