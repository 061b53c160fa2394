// The limiter on the final mix: quiet passages get the whole make-up gain, loud ones are turned down to
// the ceiling without changing their shape, and the gain comes back gradually afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/sdl/mix_limiter.h"

using engine::MixLimiter;

namespace {

constexpr int kRate = 44100, kStereo = 2;
constexpr size_t kFrames = 1024;
constexpr float kMakeUp = 4, kCeiling = 0.891f;

// One stereo buffer of a 440 Hz tone with the given peak.
std::vector<std::int16_t> tone(int peak, size_t startFrame = 0) {
    std::vector<std::int16_t> s(kFrames * kStereo);
    for (size_t f = 0; f < kFrames; ++f) {
        auto v = static_cast<std::int16_t>(
            std::lround(peak * std::sin(2 * M_PI * 440 * static_cast<double>(startFrame + f) / kRate)));
        s[2 * f] = s[2 * f + 1] = v;
    }
    return s;
}

int peakOf(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

}  // namespace

TEST(MixLimiter, AQuietMixGetsTheWholeMakeUpGain) {
    MixLimiter limiter(kMakeUp, kCeiling, kRate, kStereo, 250);
    auto in = tone(6000);  // one sound, mixed with headroom
    auto out = in;
    limiter.process(out.data(), out.size());
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * 4) << i;
}

TEST(MixLimiter, APileUpIsTurnedDownToTheCeilingNotClipped) {
    struct Case {
        const char* what;
        int peak;  // of the mix with headroom: 4 x this would be far past full scale
    } cases[] = {{"two loud sounds", 14000}, {"four loud sounds", 30000}, {"full scale", 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(kMakeUp, kCeiling, kRate, kStereo, 250);
        auto in = tone(c.peak);
        auto out = in;
        limiter.process(out.data(), out.size());
        EXPECT_LE(peakOf(out), static_cast<int>(kCeiling * 32767) + 1);
        EXPECT_GE(peakOf(out), static_cast<int>(kCeiling * 32767) - 2) << "no quieter than it must be";
        // One gain for the whole buffer: the tone keeps its shape.
        for (size_t i = 0; i < in.size(); i += 37) {
            if (std::abs(in[i]) > 1000) {
                EXPECT_NEAR(static_cast<double>(out[i]) / in[i], limiter.gain(), 0.01) << i;
            }
        }
    }
}

TEST(MixLimiter, TheGainComesBackGraduallyAfterALoudPassage) {
    MixLimiter limiter(kMakeUp, kCeiling, kRate, kStereo, 250);
    auto loud = tone(30000);
    limiter.process(loud.data(), loud.size());
    const float lowest = limiter.gain();
    ASSERT_LT(lowest, 1.0f);
    std::vector<float> gains;
    for (int b = 0; b < 60; ++b) {  // about 1.4 s of quiet
        auto quiet = tone(2000, kFrames * static_cast<size_t>(b + 1));
        limiter.process(quiet.data(), quiet.size());
        gains.push_back(limiter.gain());
        EXPECT_LE(peakOf(quiet), static_cast<int>(kCeiling * 32767) + 1);
    }
    EXPECT_LT(gains.front(), 1.2f * lowest + 0.5f) << "not back at once";
    for (size_t i = 1; i < gains.size(); ++i) EXPECT_GE(gains[i], gains[i - 1]);
    EXPECT_GT(gains.back(), 0.99f * kMakeUp) << "back within a second or so";
}
