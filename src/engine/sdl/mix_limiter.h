#pragma once
// A peak limiter for the final mix. The channels are mixed with headroom (each at a fraction of full
// volume, so that several loud sounds at once add up without clipping); the limiter then gives the mix
// its loudness back with a make-up gain, turning the gain down just enough, for as long as it is needed,
// that no sample goes past the ceiling. A single sound comes out as loud as it was recorded; a pile-up
// of sounds (a clap over a letter over another clap) is turned down instead of clipped.
#include <cstddef>
#include <cstdint>

namespace engine {

class MixLimiter {
public:
    // `makeUp`: the gain that undoes the headroom; `ceiling`: the largest output level, a fraction of
    // full scale; `releaseMs`: how fast the gain comes back after a loud passage.
    MixLimiter(float makeUp, float ceiling, int sampleRate, int channels, double releaseMs);

    // Limits one buffer of interleaved 16-bit samples in place. The gain is constant or moves linearly
    // within a buffer and never lets a sample of it past the ceiling.
    void process(std::int16_t* samples, std::size_t count);

    float gain() const { return gain_; }
    float makeUp() const { return makeUp_; }

private:
    float makeUp_, ceiling_;
    int sampleRate_, channels_;
    double releaseMs_;
    float gain_;
};

}  // namespace engine
