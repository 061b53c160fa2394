// The engine's own part of a frame's input: where each finger began is stamped on its touches (the
// backends send positions only), and a new output size letterboxes the same content units anew.
#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"

namespace {

using engine::TouchEvent;
using engine::TouchPhase;
using wordlark::testing::Harness;

TEST(EngineFrame, EveryTouchCarriesWhereItsOwnFingerLastBegan) {
    std::vector<TouchEvent> heard;
    Harness h{{.start = false}};  // no screen: every touch reaches the listeners
    h.eng().input.addUnconsumedListener([&](const TouchEvent& e) { heard.push_back(e); });
    h.platform().frame(Harness::kFrameMs, {{TouchPhase::Began, 10, 20}, {TouchPhase::Moved, 30, 40}});
    h.platform().frame(Harness::kFrameMs, {{TouchPhase::Began, 100, 200, 0, 0, 1},
                                           {TouchPhase::Moved, 110, 210, 0, 0, 1},
                                           {TouchPhase::Ended, 50, 60}});
    h.platform().frame(Harness::kFrameMs, {{TouchPhase::Began, 70, 80}, {TouchPhase::Cancelled, 75, 85}});
    struct Start {
        float x, y;
    };
    const std::vector<Start> expected{{10, 20}, {10, 20}, {100, 200}, {100, 200},
                                      {10, 20}, {70, 80}, {70, 80}};
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].xStart, expected[i].x) << i;
        EXPECT_EQ(heard[i].yStart, expected[i].y) << i;
    }
    EXPECT_EQ(heard[4].x, 50);  // the touch keeps its own position
}

TEST(EngineFrame, AResizeLetterboxesTheSameContentUnits) {
    Harness h{{.start = false}};
    engine::Engine& eng = h.eng();
    const engine::ContentArea before = eng.content;
    EXPECT_FALSE(eng.resize(before.pixelWidth, before.pixelHeight)) << "the same size changes nothing";
    EXPECT_FALSE(eng.resize(0, 900));
    ASSERT_TRUE(eng.resize(before.pixelWidth * 3, before.pixelHeight));
    EXPECT_EQ(eng.content.width, before.width);
    EXPECT_EQ(eng.content.height, before.height);
    EXPECT_EQ(eng.content.scale, before.scale) << "the height decides";
    EXPECT_EQ(eng.content.offsetX, before.pixelWidth);  // bars of one old width on either side
    EXPECT_EQ(eng.content.offsetY, 0);
}

// A notch at the top and a home indicator at the bottom: the content is fitted and centred between them,
// and a change of the insets alone letterboxes anew.
TEST(EngineFrame, TheContentKeepsClearOfTheSafeInsets) {
    Harness h{{.start = false}};
    engine::Engine& eng = h.eng();
    const engine::ContentArea before = eng.content;
    const int pw = before.pixelWidth, ph = before.pixelHeight + 200;
    ASSERT_TRUE(eng.resize(pw, ph));
    ASSERT_TRUE(eng.resize(pw, ph, {.top = 120, .bottom = 80})) << "the insets alone are a change";
    EXPECT_FALSE(eng.resize(pw, ph, {.top = 120, .bottom = 80}));
    const engine::ContentArea& c = eng.content;
    EXPECT_EQ(c.scale, before.scale) << "the width still decides";
    EXPECT_EQ(c.offsetX, 0);
    EXPECT_EQ(c.offsetY, 120);  // the 200 spare pixels are the insets'
    EXPECT_EQ(c.toContentY(120), 0);
    // Insets wider than the output are ignored rather than leaving no content.
    ASSERT_TRUE(eng.resize(pw, ph, {.left = pw * 0.6f, .right = pw * 0.6f}));
    EXPECT_EQ(eng.content.offsetX, 0);
    EXPECT_EQ(eng.content.safe, engine::SafeInsets{});
}

}  // namespace
