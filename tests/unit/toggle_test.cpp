// The two-state toggle: state parsing, face choice and colours, flip once at touch-down without consuming
// the touch, the touch areas of picture and text toggles, setState's notify rule, and the refusal to be
// built without parameters.
#include <gtest/gtest.h>

#include "controls/toggle.h"
#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

// Builds toggles with picture or text faces and checks which face shows, where touches count and
// when the callback runs. Most tests fill a parameter record, place the toggle at one fixed point
// and tap at offsets from it; others call setState or only inspect the faces. The fixture's
// callback counts its calls and stores the state it reads, so a test can tell whether the state
// changed before the report. That count and list are shared by all toggles a test makes, so a test
// that loops over cases must clear them itself.
constexpr float kX = 160, kY = 200;
constexpr const char* kOn = "images/sound_on.png";
constexpr const char* kOff = "images/sound_off.png";

struct ToggleFixture : ::testing::Test {
    Harness h{HarnessOptions{.start = false}};
    int calls = 0;
    std::vector<bool> seen;  // the state the callback read, call by call

    // Sizes are set for each side separately, so a test can give the two faces different shapes
    // and see which one takes the touch.
    ToggleParams pictures(float onW = 56, float onH = 56, float offW = 56, float offH = 56) {
        ToggleParams p;
        p.on = kOn;
        p.off = kOff;
        p.onWidth = onW;
        p.onHeight = onH;
        p.offWidth = offW;
        p.offHeight = offH;
        p.callback = [this](Toggle& t) {
            ++calls;
            // Reads the state through the toggle handed in, so an entry shows what a callback
            // finds at that moment: after a first flip from on, false.
            seen.push_back(t.state());
        };
        return p;
    }
    // Gives neither sizes nor picture names, so both faces become texts.
    ToggleParams texts() {
        ToggleParams p;
        p.onText = "Sound on";
        p.offText = "Quiet";
        p.textSize = 20;
        p.callback = [this](Toggle& t) {
            ++calls;
            seen.push_back(t.state());
        };
        return p;
    }
    // The point set here is the toggle's centre, which is why the tests tap at offsets on both
    // sides of it.
    std::shared_ptr<Toggle> place(ToggleParams p) {
        auto t = newToggle(h.eng().renderer, std::move(p));
        t->x = kX;
        t->y = kY;
        h.eng().stage.overlay->insertObject(t);
        return t;
    }
};

// Checks both flags, so a toggle with both faces visible, or neither, fails this test as well as
// the one below.
bool showsOn(const Toggle& t) { return t.onFace().visible && !t.offFace().visible; }
bool showsOff(const Toggle& t) { return !t.onFace().visible && t.offFace().visible; }

}  // namespace

// The reading is not C++ truth: the numbers 0 and 0.0, an empty text and "no" all mean on, and the
// text is compared with its case.
TEST(ToggleValue, OnlyFalseAndTheTextFalseMeanOff) {
    struct Case {
        const char* what;
        ToggleValue value;
        bool on;
    };
    // The "false" literal also shows that a C string is kept as text. Turned into a bool, its
    // non-null pointer would mean on.
    const Case cases[] = {
        {"absent", ToggleValue{}, true},
        {"true", true, true},
        {"false", false, false},
        {"\"false\"", "false", false},
        {"0", 0, true},
        {"\"no\"", "no", true},
        {"\"true\"", "true", true},
        {"\"\"", "", true},
        {"\"False\"", "False", true},
        {"0.0", 0.0, true},
        {"std::string false", std::string("false"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.isOn(), c.on) << c.what;
}

TEST_F(ToggleFixture, InitialStateChoosesTheVisibleFace) {
    const std::pair<ToggleValue, bool> cases[] = {{ToggleValue{}, true}, {true, true}, {false, false},
                                                  {"false", false},      {0, true},    {"no", true}};
    for (const auto& [value, on] : cases) {
        ToggleParams p = pictures();
        p.state = value;
        auto t = place(std::move(p));
        EXPECT_EQ(t->state(), on);
        EXPECT_TRUE(on ? showsOn(*t) : showsOff(*t));
        // Takes this row's toggle off the stage before the next one is placed at the same point.
        t->removeSelf();
    }
    EXPECT_EQ(calls, 0);  // building never reports
}

// The refusal must come before anything is built, so the count of display objects is taken first
// and compared after the exception.
TEST_F(ToggleFixture, WithoutParametersItRefusesAndBuildsNothing) {
    size_t before = h.eng().displayObjectCount();
    try {
        newToggle(h.eng().renderer, std::nullopt);
        // Reached when nothing was thrown. An exception of another type passes the catch below and
        // fails the test too.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "You must supply parameters to make a new Toggle");
    }
    EXPECT_EQ(h.eng().displayObjectCount(), before);
    // An empty record is still parameters.
    EXPECT_NO_THROW(newToggle(h.eng().renderer, ToggleParams{}));
}

// The cases vary the on side and tell the kinds of face apart by dynamic_cast, where a null
// pointer means the other kind.
TEST_F(ToggleFixture, FacesArePicturesAtASizeTextsOrPicturesAtTheirNaturalSize) {
    struct Case {
        const char* what;
        std::optional<float> w, h;
        std::optional<std::string> text;
        bool isText;
        float expectW, expectH;  // pictures only
    };
    // Both width and height give a picture at that size, even beside a text. Otherwise a text wins
    // if there is one, and a picture at its natural size is the last choice. So a lone height of
    // 30 is ignored and the picture stays 56 x 56.
    const Case cases[] = {
        {"size", 40, 30, std::nullopt, false, 40, 30},
        {"size wins over text", 40, 30, "On", false, 40, 30},
        {"width only, text", 40, std::nullopt, "On", true, 0, 0},
        {"text", std::nullopt, std::nullopt, "On", true, 0, 0},
        {"nothing: natural size", std::nullopt, std::nullopt, std::nullopt, false, 56, 56},
        {"height only: natural size", std::nullopt, 30, std::nullopt, false, 56, 56},
    };
    for (const auto& c : cases) {
        ToggleParams p;
        p.on = kOn;
        p.off = kOff;
        p.onWidth = c.w;
        p.onHeight = c.h;
        p.onText = c.text;
        auto t = newToggle(h.eng().renderer, p);
        auto* text = dynamic_cast<engine::Text*>(&t->onFace());
        EXPECT_EQ(text != nullptr, c.isText) << c.what;
        if (text) {
            EXPECT_EQ(text->text(), "On") << c.what;
        } else {
            auto* img = dynamic_cast<engine::Image*>(&t->onFace());
            // Stops before the null pointer would be used below.
            ASSERT_NE(img, nullptr) << c.what;
            EXPECT_EQ(img->picture(), kOn) << c.what;
            EXPECT_FLOAT_EQ(img->width, c.expectW) << c.what;
            EXPECT_FLOAT_EQ(img->height, c.expectH) << c.what;
        }
        // Each side is chosen on its own: the off side, given nothing, is its picture at natural size.
        auto* off = dynamic_cast<engine::Image*>(&t->offFace());
        ASSERT_NE(off, nullptr) << c.what;
        EXPECT_EQ(off->picture(), kOff);
    }
}

// The off colour falls back to the on colour, not straight to white: red for on and nothing for
// off gives red twice.
TEST_F(ToggleFixture, TextColoursDefaultToWhiteAndTheOffTextToTheOnColour) {
    const engine::Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        std::optional<engine::Color> on, off;
        engine::Color expectOn, expectOff;
    };
    const Case cases[] = {{std::nullopt, std::nullopt, white, white},
                          {red, std::nullopt, red, red},
                          {red, blue, red, blue},
                          {std::nullopt, blue, white, blue}};
    for (const auto& c : cases) {
        ToggleParams p = texts();
        p.textColorOn = c.on;
        p.textColorOff = c.off;
        auto t = newToggle(h.eng().renderer, p);
        // A cast to a reference throws when the face is not a text, so no null check is needed.
        auto& on = dynamic_cast<engine::Text&>(t->onFace());
        auto& off = dynamic_cast<engine::Text&>(t->offFace());
        for (auto [got, want] : {std::pair{on.color, c.expectOn}, std::pair{off.color, c.expectOff}}) {
            EXPECT_FLOAT_EQ(got.r, want.r);
            EXPECT_FLOAT_EQ(got.g, want.g);
            EXPECT_FLOAT_EQ(got.b, want.b);
        }
        EXPECT_EQ(on.style().size, 20);
    }
}

// The flip belongs to the start of a touch, so press, moves and release are sent one by one and
// the state is checked right after the press.
TEST_F(ToggleFixture, FlipsOnceAtTouchDownAndTheCallbackSeesTheNewState) {
    auto t = place(pictures());
    h.press(kX, kY);
    EXPECT_FALSE(t->state());
    EXPECT_TRUE(showsOff(*t));
    // One entry, and it is false: the state had already changed when the callback ran.
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    // The finger wanders off and lifts elsewhere: nothing more happens.
    h.move(kX + 10, kY);
    h.move(kX + 200, kY + 200);
    h.release(kX + 200, kY + 200);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->state());
    // A touch that begins elsewhere and slides over the toggle does not flip it.
    h.press(10, 10);
    h.move(kX, kY);
    h.release(kX, kY);
    EXPECT_EQ(calls, 1);
    // The next touch flips it back.
    h.tap(kX, kY);
    EXPECT_TRUE(t->state());
    EXPECT_TRUE(showsOn(*t));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// Puts a rectangle under the toggle and a listener after both, then expects one tap to reach all
// three.
TEST_F(ToggleFixture, TheTouchGoesOnToWhatLiesBeneath) {
    auto& e = h.eng();
    int beneath = 0, unconsumed = 0;
    auto under = e.newRect(*e.stage.overlay, kX, kY, 200, 200);
    under->onTouch = [&](const engine::TouchEvent& ev) {
        // A tap also has an end, so just the beginning is counted; otherwise one tap would add
        // more than 1.
        if (ev.phase == engine::TouchPhase::Began) ++beneath;
        // Leaves the touch unconsumed, so that it can go on to the listener below.
        return false;
    };
    e.input.addUnconsumedListener(
        [&](const engine::TouchEvent& ev) { unconsumed += ev.phase == engine::TouchPhase::Began; });
    // Placed after the rectangle so that it lies on top and meets the touch first.
    auto t = place(pictures());
    h.tap(kX, kY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beneath, 1);
    EXPECT_EQ(unconsumed, 1);
}

// The notify flag alone decides about the callback, whether or not the state changes: true set to
// true still reports, while true set to "false" flips without a report.
TEST_F(ToggleFixture, SetStateNotifiesOnlyWhenAskedAndThenAlways) {
    struct Case {
        ToggleValue start, value;
        bool notify;
        bool expectState;
        int expectCalls;
    };
    // The new value is read by the same rule as the starting one, so "yes" and an absent value
    // both switch the toggle on.
    const Case cases[] = {
        {true, true, true, true, 1},  // same state, notify: still called
        {true, false, true, false, 1},         {true, "false", false, false, 0},
        {false, "yes", false, true, 0},        {false, false, false, false, 0},
        {false, ToggleValue{}, true, true, 1},
    };
    for (const auto& c : cases) {
        // The fixture's count and list last for the whole test, so each row starts them afresh.
        calls = 0;
        seen.clear();
        ToggleParams p = pictures();
        p.state = c.start;
        auto t = place(std::move(p));
        t->setState(c.value, c.notify);
        EXPECT_EQ(t->state(), c.expectState);
        EXPECT_TRUE(c.expectState ? showsOn(*t) : showsOff(*t));
        EXPECT_EQ(calls, c.expectCalls);
        // The list is empty when nothing was reported, and back() on an empty vector is undefined.
        if (calls) {
            EXPECT_EQ(seen.back(), c.expectState);
        }
        t->removeSelf();
    }
    // Without a callback, notifying is harmless.
    auto quiet = newToggle(h.eng().renderer, ToggleParams{});
    EXPECT_NO_THROW(quiet->setState(false, true));
    EXPECT_FALSE(quiet->state());
}

// Picture toggles have no separate touch area; the visible face itself takes the touch, so the
// reacting region changes with each flip.
TEST_F(ToggleFixture, APictureToggleReactsOnlyOnItsVisibleFace) {
    // An off face of another shape shows that only the visible one counts.
    auto t = place(pictures(56, 56, 120, 20));
    EXPECT_EQ(t->touchArea(), nullptr);
    struct Probe {
        float dx, dy;
        bool flips;
    };
    // While on: the 56 x 56 on face, nothing of the wider off face.
    for (auto [dx, dy, flips] : {Probe{27, 27, true}, Probe{-27, -27, true}, Probe{29, 0, false},
                                 Probe{0, -29, false}, Probe{50, 0, false}}) {
        bool before = t->state();
        h.tap(kX + dx, kY + dy);
        EXPECT_EQ(t->state() != before, flips) << dx << "," << dy;
        // The toggle is off after a hit, and its centre lies on the off face too, so a tap there
        // restores the state the next probe expects.
        if (t->state() != before) h.tap(kX, kY);  // back to on
        ASSERT_TRUE(t->state());
    }
    // While off: the 120 x 20 off face only.
    t->setState(false);
    // Within the 60 to the side, so it flips, though the on face would end at 28.
    h.tap(kX + 50, kY);
    EXPECT_TRUE(t->state());
    t->setState(false);
    // Past the off face's half height of 10, though within the 28 of the hidden on face: no flip.
    h.tap(kX, kY + 20);
    EXPECT_FALSE(t->state());
}

// Checks the rectangles' measures against the faces first, then taps at points worked out from
// those measures. Text sizes depend on the font, so no fixed numbers are used.
TEST_F(ToggleFixture, ATextToggleIsTouchedThroughTwoTransparentRectanglesBelowTheText) {
    auto t = place(texts());
    ASSERT_NE(t->touchArea(), nullptr);
    const auto& on = t->onFace();
    const auto& off = t->offFace();
    // With an empty face the ratio checks below would compare 0 with 0 and pass without proving
    // anything.
    ASSERT_GT(on.width, 0);
    ASSERT_GT(on.height, 0);
    const auto& rects = t->touchArea()->children();
    ASSERT_EQ(rects.size(), 2u);
    float tallest = 0;
    for (size_t i = 0; i < 2; ++i) {
        const auto& face = i == 0 ? on : off;
        const auto& r = *rects[i];
        EXPECT_FLOAT_EQ(r.width, face.width * 1.25f);
        EXPECT_FLOAT_EQ(r.height, face.height * 0.6f);
        EXPECT_FLOAT_EQ(r.alpha, 0);
        // The rectangle cannot be seen at alpha 0, so this flag is what the touch relies on.
        EXPECT_TRUE(r.hitTestable);
        tallest = std::max(tallest, r.height);
    }
    // The whole area is moved down by a fifth of the taller rectangle, which leaves the upper part
    // of the text uncovered.
    EXPECT_FLOAT_EQ(t->touchArea()->y, 0.2f * tallest);
    // Above the faces in the toggle.
    EXPECT_EQ(t->children().back().get(), t->touchArea());

    // The text's own top part does not react; beside the text, inside the wider area, does.
    const float w = on.width;
    // The shift down less half the height, so 0.3 of the height above the centre. For a tallest
    // face of 20 the rectangle is 12 high, its top is at -3.6 and the text's at -10, so the tap at
    // -5.6 is on the text but misses the area.
    const float areaTop = 0.2f * tallest - 0.5f * tallest;
    h.tap(kX, kY + areaTop - 2);  // on the text, above the area
    EXPECT_EQ(calls, 0);
    // The text ends at 0.5 of its width from the centre and its rectangle at 0.625, so 0.6 lies
    // between the two.
    h.tap(kX + 0.6f * w, kY + 0.2f * tallest);  // beyond the text's edge, within 1.25 x its width
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->state());
    // Both rectangles stay touchable while the off face shows: the on face's wider one still reacts.
    if (on.width > off.width) {
        h.tap(kX + 0.6f * w, kY + 0.2f * tallest);
        EXPECT_EQ(calls, 2);
        EXPECT_TRUE(t->state());
    }
    h.tap(kX + 0.7f * w, kY);  // beyond both rectangles
    // The count is 2 if the tap in the block above was made and 1 if it was skipped; the last tap
    // must add nothing.
    EXPECT_EQ(calls, on.width > off.width ? 2 : 1);
}
