#pragma once
// An emitter: a named place and direction with presets attached to it, each emitting at its rate during its
// own period (a delay, then a duration, counted from the emitter's start). A looping emitter starts again as
// soon as every attachment's period has ended; a non-looping one then stops. Fractions of a particle carry
// over from frame to frame, so 3 per second gives 3 particles in every second whatever the frame rate.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {

struct PresetSlot;

struct Attachment {
    std::string preset;
    double ratePerSecond = 0;
    double durationMs = 0, delayMs = 0;
    double carry = 0;            // the fraction of a particle owed from earlier frames
    PresetSlot* slot = nullptr;  // the preset, once it has been found
    double endMs() const { return delayMs + durationMs; }
};

class Emitter {
public:
    std::string name;
    float x = 0, y = 0;
    float direction = 0;  // degrees: 0 up, 90 right, 180 down, 270 left
    bool loop = false;
    bool hiddenMarker = true;
    std::string leader;  // when set, the emitter takes this emitter's position at every update
    std::vector<Attachment> attachments;

    // Starts (or starts again) from the beginning of the period.
    void start() {
        running_ = true;
        elapsedMs_ = 0;
        for (auto& a : attachments) a.carry = 0;
    }
    void stop() { running_ = false; }
    bool running() const { return running_; }
    double elapsedMs() const { return elapsedMs_; }
    // The end of the last attachment's period (0 without attachments).
    double periodMs() const {
        double end = 0;
        for (const auto& a : attachments) end = std::max(end, a.endMs());
        return end;
    }

    // Moves the emitter's clock on by `dtMs` and calls `emit(attachment, count)` for every attachment that
    // owes particles in that time.
    template <class EmitFn>
    void advance(double dtMs, EmitFn&& emit) {
        if (!running_ || dtMs <= 0) return;
        double remaining = dtMs;
        for (int restarts = 0; remaining > 0 && running_ && restarts <= kMaxRestartsPerStep; ++restarts) {
            const double period = periodMs();
            const bool wraps = loop && period > 0;
            const double step = wraps ? std::min(remaining, std::max(0.0, period - elapsedMs_)) : remaining;
            emitWindow(elapsedMs_, elapsedMs_ + step, emit);
            elapsedMs_ += step;
            remaining -= step;
            if (elapsedMs_ + kTimeEpsilonMs >= period) {
                if (wraps)
                    elapsedMs_ = 0;
                else if (!loop)
                    running_ = false;
            }
        }
    }

private:
    static constexpr int kMaxRestartsPerStep = 64;
    static constexpr double kTimeEpsilonMs = 1e-9;
    static constexpr double kCountEpsilon = 1e-9;
    static constexpr double kMostPerWindow = 1 << 20;  // a runaway rate cannot stall the frame

    template <class EmitFn>
    void emitWindow(double from, double to, EmitFn& emit) {
        for (auto& a : attachments) {
            double overlap = std::min(to, a.endMs()) - std::max(from, a.delayMs);
            if (overlap <= 0 || a.ratePerSecond <= 0) continue;
            a.carry += a.ratePerSecond * overlap / 1000.0;
            double whole = std::floor(a.carry + kCountEpsilon);
            if (whole <= 0) continue;
            a.carry = std::max(0.0, a.carry - whole);
            emit(a, static_cast<int>(std::min(whole, kMostPerWindow)));
        }
    }

    bool running_ = false;
    double elapsedMs_ = 0;
};

}  // namespace engine
