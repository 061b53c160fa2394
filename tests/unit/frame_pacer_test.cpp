// The frame loop's pacing: no sleep where the display paces presenting, sleep to the next deadline where it
// does not, and a display that claims to pace but does not is caught within a second.
#include "engine/time/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using engine::FramePacer;

// Runs `frames` frames that each take `workMs` and returns the average frame period, sleeping as told.
double averagePeriod(FramePacer& pacer, double workMs, int frames, double& now) {
    double start = now;
    for (int i = 0; i < frames; ++i) {
        now += workMs;
        now += pacer.afterPresent(now);
    }
    return (now - start) / frames;
}

TEST(FramePacer, WithoutVsyncSleepsToSixtyFramesASecondWhateverTheWork) {
    for (double work : {0.5, 5.0, 12.0, 16.0}) {
        SCOPED_TRACE(work);
        FramePacer pacer(false);
        double now = 1000;
        EXPECT_NEAR(averagePeriod(pacer, work, 600, now), FramePacer::kFrameMs, 0.05);
    }
}

TEST(FramePacer, AFrameLongerThanItsSlotDoesNotMakeTheNextOnesRush) {
    FramePacer pacer(false);
    double now = 0;
    averagePeriod(pacer, 2, 10, now);
    now += 100;  // one long frame
    EXPECT_EQ(pacer.afterPresent(now), 0);
    double sleep = pacer.afterPresent(now + 2);
    EXPECT_NEAR(sleep, FramePacer::kFrameMs - 2, 1e-9);
}

TEST(FramePacer, TrustsADisplayThatPacesAndCatchesOneThatDoesNot) {
    FramePacer paced(true);
    double now = 0;
    for (int i = 0; i < 180; ++i) {
        now += FramePacer::kFrameMs;  // present waited for the display
        EXPECT_EQ(paced.afterPresent(now), 0);
    }
    EXPECT_TRUE(paced.displayPaces());

    FramePacer spinning(true);  // present returns at once: 500 frames a second
    now = 0;
    while (spinning.displayPaces() && now < 2000) {
        now += 2;
        now += spinning.afterPresent(now);
    }
    EXPECT_FALSE(spinning.displayPaces());
    EXPECT_LE(now, 1100);
    EXPECT_NEAR(averagePeriod(spinning, 2, 120, now), FramePacer::kFrameMs, 0.05);
}

}  // namespace
