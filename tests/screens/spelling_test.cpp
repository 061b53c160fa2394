// The spelling exercise: the lead-in that swallows touches, the masked letters and the keyboard, right and
// wrong letters, doubled letters, the hint's blink, the completion sequence (and a second one typed during
// the first), and typing on the physical keyboard.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cards_support.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

// Bee carries the cry flag and a doubled letter, and Cat has no cry, so the completion and
// repeated-key tests get both kinds of item. The list is 31 long, which is why a swipe back from
// item 1 lands on 31.
FixtureContent spellingContent() {
    FixtureContent c;
    c.animals = listOf({word("Bee", true), word("Cat", false), word("Dog")}, "ani", 31);
    return c;
}

constexpr const char* kGood = "music/claphand.mp3";
constexpr const char* kBad = "music/bad.mp3";

// The members are built in the order they are declared, and the harness takes its resource
// directory from res, so res has to stay above h. Destruction runs the other way round, so the
// harness is gone before its resources are.
struct Spelling : ::testing::Test {
    CardsResources res{spellingContent()};
    Harness h{{.resourceDir = res.path}};
    // The moment the card was opened, as openCard returns it. The times given to runUntil count
    // from here, not from the start of the test.
    double t0 = 0;
    float W = 0, H = 0;

    // Opens item `position` and runs to the start of its exercise.
    void openExercise(int position = 1, int letters = 3) {
        // The letter count has to match the length of the word at the position, because the
        // exercise starts later for longer words. The defaults fit "bee". A test that does not
        // come through here has to set W and H itself, or they stay zero.
        W = h.app().W();
        H = h.app().H();
        t0 = openCard(h, "animals", position);
        // One millisecond past the start is enough: a millisecond before it the word is still
        // readable and the keyboard hidden.
        runUntil(h, t0, exerciseAt(letters) + 1);
    }
    // A failed assertion here returns from this helper, not from the test that called it, so the
    // test goes on and its later checks may fail as well.
    void press(char letter) { ASSERT_TRUE(h.tapPicture(keyPicture(letter))) << letter; }
    // Position and fading belong to the key's group, so the parent of the picture is returned.
    // Passing false also finds keys that are hidden, which the tests need after moving to another
    // card. The picture has to exist in the scene, as front() on an empty result is undefined.
    engine::DisplayObject& key(char letter) {
        return *h.findPictures(keyPicture(letter), false).front()->parent();
    }
    engine::DisplayObject& hint() {
        return *h.findPictures("images/hint_image.png", false).front()->parent();
    }
    // Unlike a key or the hint, a face is moved and scaled as a picture, so this returns the
    // picture itself and not its parent.
    engine::DisplayObject& face(const char* picture) { return *h.findPictures(picture, false).front(); }
    // Counts plays since the mark, so the mark has to be taken before the action under test.
    size_t played(size_t mark, const std::string& f) { return countOf(h.sounds(mark), f); }
};

}  // namespace

TEST_F(Spelling, WhileTheFingerShowsTouchesDoNothing) {
    W = h.app().W();
    H = h.app().H();
    t0 = openCard(h, "animals", 2);  // "cat"
    runUntil(h, t0, leadInAt(3) + Harness::kFrameMs);
    ASSERT_TRUE(h.shows("images/one_tap_finger.png"));
    auto* finger = h.findPicture("images/one_tap_finger.png");
    EXPECT_FLOAT_EQ(finger->width, 128);
    EXPECT_FLOAT_EQ(h.centre(*finger).x, W / 2);
    size_t mark = h.soundMark();
    // Each of these four touches would have an effect on a ready card: a spoken word, another
    // spoken word, a change of scene and a change of item. The checks after them look for each of
    // those effects.
    h.tap(W - 30, 200);          // English word
    h.tap(W / 2, H / 2 - 30);    // picture
    h.tap(35, 150);              // home, which would act now the card is ready
    h.drag(290, 345, 150, 345);  // a swipe
    EXPECT_TRUE(h.sounds(mark).empty());
    EXPECT_EQ(h.scene(), "scr_vocabulary");
    EXPECT_EQ(h.app().myapp.img_index, 2);

    // The finger stays for one second. The same tap on the English word then works, and the list
    // of sounds since the old mark holds that one entry, so the swallowed touches were dropped and
    // not saved up for later.
    runUntil(h, t0, leadInAt(3) + 1000 + Harness::kFrameMs);
    EXPECT_FALSE(h.shows("images/one_tap_finger.png"));
    h.tap(W - 30, 200);
    EXPECT_EQ(h.sounds(mark), std::vector<std::string>{"english/animal/cat.mp3"});
}

TEST_F(Spelling, TheExerciseMasksTheLettersAndBringsTheKeyboardAndTheHint) {
    W = h.app().W();
    H = h.app().H();
    t0 = openCard(h, "animals", 1);
    // The two runs stop one millisecond before and one after the start of the exercise, which pins
    // the switch from the readable word to the masked one.
    runUntil(h, t0, exerciseAt(3) - 1);
    EXPECT_EQ(slotString(h), "bee");
    EXPECT_FALSE(h.shows(keyPicture('a')));
    runUntil(h, t0, exerciseAt(3) + 1);
    EXPECT_EQ(slotString(h), "???");
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(h.shows(keyPicture(c))) << c;
    // Four rows of seven, seven, seven and five.
    EXPECT_FLOAT_EQ(key('a').x, 32);
    EXPECT_FLOAT_EQ(key('a').y, H - 134);
    EXPECT_FLOAT_EQ(key('g').x, 284);
    EXPECT_FLOAT_EQ(key('h').y, H - 98);
    // Keys are 42 apart across and 36 apart down. The z is fifth in the fourth row, so its x is 32
    // + 4 * 42 = 200 and its distance from the bottom is 134 - 3 * 36 = 26.
    EXPECT_FLOAT_EQ(key('z').x, 200);
    EXPECT_FLOAT_EQ(key('z').y, H - 26);
    h.advance(1500);
    // The title has gone to x 600, which is beyond the right edge, so it does not give the answer
    // away during the exercise.
    EXPECT_FLOAT_EQ(h.findText("Bee Bee-繁", false)->x, 600);
    EXPECT_TRUE(hint().effectivelyVisible());
    EXPECT_FLOAT_EQ(hint().x, 40);
    EXPECT_FLOAT_EQ(hint().y, H / 2 + 40);
    // The circles blink; the first letter's key does not until the hint is asked for.
    bool circleFaded = false, keyFaded = false;
    // A blink caught at one instant could happen to be near full opacity, so the loop watches many
    // frames and remembers whether a dip was seen in any of them.
    for (int i = 0; i < 180; ++i) {
        h.frames(1);
        circleFaded |= h.findPictures("images/green_circle.png").front()->alpha < 0.9f;
        keyFaded |= key('b').alpha < 1;
    }
    EXPECT_TRUE(circleFaded);
    EXPECT_FALSE(keyFaded);
}

TEST_F(Spelling, ARightLetterShowsItselfWithSoundsTheHappyFaceTheFlourishAndSparks) {
    openExercise();
    if (!h.eng().fonts.find("FONT1")) {
        std::ifstream in(Harness::sourceDir() + "/assets/font_SmokyGlass_Medium_Gold.json");
        std::stringstream layout;
        layout << in.rdbuf();
        h.eng().fonts.registerFont("FONT1", layout.str(), "images/font_SmokyGlass_Medium_Gold.png", {}, 0);
    }
    size_t mark = h.soundMark();
    double pressed = h.now();
    const float keyX = key('b').x, keyY = key('b').y;
    press('b');
    EXPECT_EQ(slotString(h), "b??");
    EXPECT_EQ(h.sounds(mark), std::vector<std::string>{"letter_sound/b.mp3"});
    EXPECT_TRUE(h.eng().particles().emitting("SparkEmitter"));
    auto slot = slotTexts(h).front();
    EXPECT_EQ(h.eng().particles().position("SparkEmitter").x, slot->x);
    EXPECT_EQ(h.eng().particles().position("SparkEmitter").y, slot->y);
    EXPECT_FLOAT_EQ(h.findPictures("images/green_circle.png").front()->alpha, 1.0f)
        << "the slot's circle stops blinking";
    engine::DisplayObject* flourish = nullptr;
    h.eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
        if (std::string(o.kind()) == "bitmaptext") flourish = &o;
    });
    ASSERT_NE(flourish, nullptr);
    EXPECT_FLOAT_EQ(flourish->x, keyX);
    EXPECT_NEAR(flourish->y, keyY, 10);
    runUntil(h, pressed, 1000 + Harness::kFrameMs * 2);
    EXPECT_EQ(played(mark, kGood), 1u);
    EXPECT_EQ(played(mark, kBad), 0u);
    // The happy face comes up at the top, three times as big (its top 4 below the screen's), and goes back.
    runUntil(h, pressed, 1500 + Harness::kFrameMs * 2);
    auto& happy = face("images/face_happy.png");
    EXPECT_NEAR(happy.x, W / 2, 1);
    EXPECT_NEAR(happy.y, 40 * 3 / 2 + 4, 1);
    EXPECT_NEAR(happy.xScale, 3, 0.05);
    h.advance(200);
    EXPECT_FLOAT_EQ(happy.x, -100);
    EXPECT_FLOAT_EQ(happy.y, H / 2);
    EXPECT_FLOAT_EQ(happy.xScale, 1);
    EXPECT_FLOAT_EQ(happy.alpha, 1);
}

TEST_F(Spelling, ADoubledLetterNeedsTwoPresses) {
    openExercise();
    press('b');
    press('e');
    // One press fills one slot. Had it uncovered both e's at once, this would read "bee" and the
    // second press would be judged against the wrong position.
    EXPECT_EQ(slotString(h), "be?");
    press('e');
    EXPECT_EQ(slotString(h), "bee");
}

TEST_F(Spelling, WrongKeysLeaveThePositionWhereItWas) {
    openExercise();
    size_t mark = h.soundMark();
    // The e is in the word but the b is expected first, so it counts as wrong just like the x.
    // Letters are judged by position, not by whether they occur in the word.
    for (char wrong : {'x', 'e', 'x'}) press(wrong);
    EXPECT_EQ(slotString(h), "???");
    EXPECT_EQ(played(mark, kBad), 3u);
    EXPECT_EQ(played(mark, kGood), 0u);
    h.advance(750);
    EXPECT_GT(face("images/face_sad.png").x, 0) << "the sad face is on its way";
    press('b');
    EXPECT_EQ(slotString(h), "b??");
}

TEST_F(Spelling, TheHintBlinksTheExpectedKeyAndASecondHintRestartsTheBlink) {
    openExercise();
    h.advance(1500);  // the hint button has arrived
    size_t mark = h.soundMark();
    ASSERT_TRUE(h.tapPicture("images/hint_image.png"));
    EXPECT_EQ(h.sounds(mark), std::vector<std::string>{"letter_sound/b.mp3"});
    // Half way through fading out; a blink that went on would be fully out 750 ms later.
    h.advance(750);
    EXPECT_NEAR(key('b').alpha, 0.5, 0.05);
    // The second request comes while the key is half faded. Opacity has to jump back to 1, and the
    // next 750 ms then bring it to one half again instead of to zero.
    ASSERT_TRUE(h.tapPicture("images/hint_image.png"));
    EXPECT_NEAR(key('b').alpha, 1, 0.05) << "the blink starts again from full opacity";
    h.advance(750);
    EXPECT_NEAR(key('b').alpha, 0.5, 0.05);
    // Any key press stops it, a wrong one too.
    press('x');
    EXPECT_FLOAT_EQ(key('b').alpha, 1);
    // The wait shows that the blink was really cancelled, and not just set back to full opacity
    // for a moment.
    h.advance(2000);
    EXPECT_FLOAT_EQ(key('b').alpha, 1);
    // After a right letter the hint points at the next one.
    press('b');
    ASSERT_TRUE(h.tapPicture("images/hint_image.png"));
    h.advance(750);
    EXPECT_LT(key('e').alpha, 0.9f);
    EXPECT_FLOAT_EQ(key('b').alpha, 1);
}

TEST_F(Spelling, ACompletedWordIsSpokenThenCriesWhereItCanThenMovesOn) {
    // Both words have three letters, so one timeline fits both cases: after the last key the word
    // is spoken at 2 s, a cry may follow at 4 s, and the card changes at 6 s. The allowance grows
    // by a frame per step, since each timer in the chain can start a little late.
    struct Case {
        int position;
        const char* word;
        const char* sound;
        const char* cry;
    } cases[] = {{1, "bee", "english/animal/bee.mp3", "animals_sound/bee.mp3"},
                 {2, "cat", "english/animal/cat.mp3", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Each case needs an untouched run, so it builds its own harness and leaves the fixture's
        // one alone.
        Harness g{{.resourceDir = res.path}};
        double start = openCard(g, "animals", c.position);
        runUntil(g, start, exerciseAt(3) + 1);
        for (const char* p = c.word; *p; ++p) g.key(std::string(1, *p));
        // Taken before another frame runs, so the times below count from the key that completed
        // the word.
        double last = g.now();
        size_t mark = g.soundMark();
        g.frames(1);
        EXPECT_FALSE(g.findPictures("images/hint_image.png").size()) << "the hint button hides";
        EXPECT_TRUE(g.shows(keyPicture('a'))) << "the keyboard stays";
        runUntil(g, last, 2000 + 2 * Harness::kFrameMs);
        EXPECT_EQ(countOf(g.sounds(mark), c.sound), 1u);
        runUntil(g, last, 4000 + 3 * Harness::kFrameMs);
        size_t cries = 0;
        // Comparing the start of the path counts a cry of any animal, so a wrong animal's cry
        // would be noticed as well as a missing one.
        for (const auto& f : g.sounds(mark)) cries += f.rfind("animals_sound/", 0) == 0;
        EXPECT_EQ(cries, c.cry ? 1u : 0u);
        if (c.cry) {
            EXPECT_EQ(countOf(g.sounds(mark), c.cry), 1u);
        }
        EXPECT_EQ(g.app().myapp.img_index, c.position);
        runUntil(g, last, 6000 + 4 * Harness::kFrameMs);
        EXPECT_EQ(g.app().myapp.img_index, c.position + 1);
    }
}

TEST_F(Spelling, TypingTheWordAgainDuringTheCompletionMovesOnByOneCardOnly) {
    openExercise();
    for (char c : {'b', 'e', 'e'}) press(c);
    double first = h.now();
    // One second in, the first sequence has not spoken yet. The second one starts here and runs
    // about a second behind: words at about 2 s and 3 s, moves due at about 6 s and 7 s.
    h.advance(1000);
    EXPECT_EQ(slotString(h), "bee");
    for (char c : {'b', 'e', 'e'}) press(c);  // judged from the first letter again
    size_t mark = h.soundMark();
    runUntil(h, first, 6000 + 4 * Harness::kFrameMs);
    EXPECT_EQ(h.app().myapp.img_index, 2);
    EXPECT_EQ(countOf(h.sounds(mark), "english/animal/bee.mp3"), 2u)
        << "each sequence spoke the word before the move";
    // This passes the time at which the second sequence would have moved on. The index stays at 2
    // and the word is not spoken again, so the first move cancelled what was left of the second
    // sequence.
    h.advance(6000);
    EXPECT_EQ(h.app().myapp.img_index, 2);
    EXPECT_EQ(countOf(h.sounds(mark), "english/animal/bee.mp3"), 2u);
    EXPECT_EQ(cardTitle(h), "Cat Cat-繁");
}

TEST_F(Spelling, ThePhysicalKeyboardTypesLikeTheOnScreenOne) {
    W = h.app().W();
    H = h.app().H();
    t0 = openCard(h, "animals", 1);
    // At 2.5 s the third letter has not dropped yet, so a key press must be ignored without a
    // sound.
    runUntil(h, t0, 2500);
    size_t mark = h.soundMark();
    h.key("b");  // no keyboard yet
    EXPECT_TRUE(h.sounds(mark).empty());
    runUntil(h, t0, exerciseAt(3) + 1);
    mark = h.soundMark();
    h.key("x");
    // Return is not a letter, so it is not judged at all: the count of wrong sounds stays at the
    // one from the x.
    h.key("Return");
    EXPECT_EQ(played(mark, kBad), 1u);
    h.key("b");
    h.key("e");
    EXPECT_EQ(slotString(h), "be?");
    EXPECT_EQ(played(mark, "letter_sound/e.mp3"), 1u);
    h.key("e");
    h.frames(1);
    runUntil(h, h.now(), 6000 + 4 * Harness::kFrameMs);
    EXPECT_EQ(h.app().myapp.img_index, 2);
    mark = h.soundMark();
    h.key("c");  // the new card's keyboard is hidden again
    EXPECT_TRUE(h.sounds(mark).empty());
}

TEST_F(Spelling, MovingOnResetsTheKeys) {
    openExercise();
    h.advance(1500);
    ASSERT_TRUE(h.tapPicture("images/hint_image.png"));
    h.advance(750);
    // Makes sure the key is really dimmed before the swipe, as otherwise the check for full
    // opacity would prove nothing.
    ASSERT_LT(key('b').alpha, 0.9f);
    h.drag(290, 345, 150, 345);  // swipe back to the last item
    EXPECT_EQ(h.app().myapp.img_index, 31);
    EXPECT_FLOAT_EQ(key('b').alpha, 1);
    // The second look, 1.5 s later, catches a blink that was reset by the move but kept running on
    // the hidden key.
    h.advance(1500);
    EXPECT_FLOAT_EQ(key('b').alpha, 1);
    EXPECT_FALSE(h.shows(keyPicture('b')));
}

// A swipe to the next card while a face is on its way stops the animations where they stand, and the
// next card starts clean: both faces back at their place off screen at their own size, the hint button
// gone while the new letters drop.
TEST_F(Spelling, MovingOnMidExerciseLeavesNoFaceOrHintOverTheNextCard) {
    struct Case {
        const char* what;
        char letter;
        const char* face;
    } cases[] = {{"right letter", 'b', "images/face_happy.png"},
                 {"wrong letter", 'z', "images/face_sad.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness g{{.resourceDir = res.path}};
        // The fixture's W and H are still zero here because openExercise was not called, so the
        // sizes come from this case's own harness.
        const float w = g.app().W(), hh = g.app().H();
        double start = openCard(g, "animals", 1);  // "bee"
        runUntil(g, start, exerciseAt(3) + 1600);  // the hint has slid in
        ASSERT_TRUE(g.tapPicture(keyPicture(c.letter)));
        g.advance(700);  // the face is half way, about twice its size
        auto& face = *g.findPictures(c.face, false).front();
        // The face has to be well on its way when the card changes, or finding it at rest
        // afterwards would say nothing about the reset.
        ASSERT_GT(face.xScale, 1.5f);
        g.drag(w - 30, 345, 150, 345);
        ASSERT_EQ(g.app().myapp.img_index, 31);
        // The first look is one frame after the swipe and the second about two seconds later. An
        // animation that survived the move could pass the first and still drag a face back by the
        // second.
        for (double later : {0.0, 2000.0}) {
            g.advance(later + Harness::kFrameMs);
            for (const char* picture : {"images/face_happy.png", "images/face_sad.png"}) {
                auto& f = *g.findPictures(picture, false).front();
                EXPECT_FLOAT_EQ(f.x, -100) << picture;
                EXPECT_FLOAT_EQ(f.y, hh / 2) << picture;
                EXPECT_FLOAT_EQ(f.xScale, 1) << picture;
                EXPECT_FLOAT_EQ(f.yScale, 1) << picture;
            }
            EXPECT_FALSE(g.shows("images/hint_image.png")) << "while the letters of the next card drop";
            EXPECT_FALSE(g.shows(keyPicture('a')));
        }
    }
}
