/*
 * Raises 16-bit audio by a make-up gain and lowers that gain for buffers whose peak would pass the
 * ceiling. The gain reached at the end of one buffer is where the next begins, so buffers must
 * come in playing order.
 */
#include "engine/sdl/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
constexpr float kFullScale = 32767.0f;
}

// The lower bounds of 1 keep the later divisions away from zero.
MixLimiter::MixLimiter(float makeUp, float ceiling, int sampleRate, int channels, double releaseMs)
    : makeUp_(makeUp),
      ceiling_(ceiling),
      sampleRate_(std::max(1, sampleRate)),
      channels_(std::max(1, channels)),
      releaseMs_(std::max(1.0, releaseMs)),
      gain_(makeUp) {}

void MixLimiter::process(std::int16_t* samples, std::size_t count) {
    if (!samples || count == 0) return;
    // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    // With ceiling 0.9 the limit is about 29490; a peak of 20000 then allows a gain of about 1.47,
    // even if the make-up gain is 2.
    const float limit = ceiling_ * kFullScale;
    // The largest gain this buffer allows.
    const float allowed = peak > 0 ? std::min(makeUp_, limit / static_cast<float>(peak)) : makeUp_;
    // Down at once when the buffer needs it; back up towards the make-up gain with the release time.
    const double bufferMs = 1000.0 * static_cast<double>(count) / channels_ / sampleRate_;
    const float recovered =
        gain_ + (makeUp_ - gain_) * static_cast<float>(1 - std::exp(-bufferMs / releaseMs_));
    // Both ends of the ramp stay within the allowed gain, so the loudest sample fits wherever it
    // falls.
    const float from = std::min(gain_, allowed);
    const float to = std::min(recovered, allowed);
    const std::size_t frames =
        (count + static_cast<std::size_t>(channels_) - 1) / static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < count; ++i) {
        // Samples of one frame share a gain, which keeps the balance between channels.
        const std::size_t f = i / static_cast<std::size_t>(channels_);
        const float g =
            frames > 1 ? from + (to - from) * static_cast<float>(f) / static_cast<float>(frames - 1) : to;
        samples[i] = static_cast<std::int16_t>(
            std::clamp(std::round(static_cast<float>(samples[i]) * g), -limit, limit));
    }
    gain_ = to;
}

}  // namespace engine
