#pragma once
// Paces a real-time frame loop at 60 frames a second. Where presenting waits for the display (vsync),
// the display sets the pace and the loop never sleeps; where it does not (a software renderer, a virtual
// display, a driver that ignores vsync), the loop sleeps to the next frame's deadline instead of drawing
// frames nobody sees. A display that claims vsync but lets more than `kSpinLimit` frames through in a second
// is treated as one without.
#include <algorithm>

namespace engine {

class FramePacer {
public:
    static constexpr double kFrameMs = 1000.0 / 60.0;
    static constexpr int kSpinLimit = 66;  // frames a second above which presenting is not paced

    explicit FramePacer(bool displayClaimsVsync) : displayPaces_(displayClaimsVsync) {}

    // Called after a frame was presented at `nowMs`; returns how long to sleep before the next one.
    double afterPresent(double nowMs) {
        if (displayPaces_) {
            if (nowMs - windowStart_ >= 1000.0) {
                if (framesInWindow_ > kSpinLimit) displayPaces_ = false;
                windowStart_ = nowMs;
                framesInWindow_ = 0;
            }
            ++framesInWindow_;
            deadline_ = nowMs;
            if (displayPaces_) return 0;
        }
        deadline_ += kFrameMs;
        if (deadline_ < nowMs) deadline_ = nowMs;  // fell behind: start counting again from now
        return std::max(0.0, deadline_ - nowMs);
    }
    // After a pause (hidden window), the next frame starts a fresh count.
    void restart(double nowMs) {
        deadline_ = nowMs;
        windowStart_ = nowMs;
        framesInWindow_ = 0;
    }
    bool displayPaces() const { return displayPaces_; }

private:
    bool displayPaces_;
    double deadline_ = 0;
    double windowStart_ = 0;
    int framesInWindow_ = 0;
};

}  // namespace engine
