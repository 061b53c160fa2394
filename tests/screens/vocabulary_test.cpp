// The picture card viewer: the letter drop and its timing, the slot row, the title per language, the home
// button's guard, moving from card to card (at the ends too), the picture and English-word buttons, one set
// of elements after many visits, the card layer outside transitions, swipe paging, and the swaying picture
// drawn whole on a big tablet.
#include <gtest/gtest.h>

#include "cards_support.h"
#include "gesture/lib_gesture.h"
#include "support/picture_pixels.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

// Tests address these items by position counted from 1, so Giraffe is position 4 and
// `animals[30]`, overwritten below with Zebra, is position 31. Word lengths matter as much as
// order: Cat, Dog and Hen have three letters, and the 7, 8 and 12 letters of Giraffe, Elephant and
// Hippopotamus drive the slot row cases. Reordering or renaming an entry breaks the tables and the
// waits computed from letter counts.
FixtureContent cardContent() {
    FixtureContent c;
    c.animals = listOf({word("Cat", true), word("Dog", false), word("Hen"), word("Giraffe", true),
                        word("Elephant"), word("Hippopotamus")},
                       "ani", 31);
    c.animals[30] = word("Zebra", true);
    c.fruit = listOf({word("Kiwi", true)}, "fru", 24);
    return c;
}

// Holds just the resource directory. The tests build their own harnesses from it, often a new one
// per table row, so clock, console and sound log start afresh and settings such as the language
// can differ.
struct Cards : ::testing::Test {
    CardsResources res{cardContent()};
};

// Times (ms after t0) at which `file` was played since `mark`.
std::vector<double> playedAt(Harness& h, size_t mark, const std::string& file, double t0) {
    std::vector<double> out;
    const auto& ev = h.audio().events();
    // `mark` is an index into the audio event log, so anything logged before it is skipped. Events
    // other than "play" are ignored.
    for (size_t i = mark; i < ev.size(); ++i)
        if (ev[i].what == "play" && ev[i].file == file) out.push_back(ev[i].timeMs - t0);
    return out;
}

// Holds for exactly one play, so a missing sound fails and so does a repeated one. The window is
// one-sided: a timer fires at the first frame at or after its due time, hence up to a frame late
// but early by no more than the 1e-6 left for rounding.
bool near(const std::vector<double>& times, double expected, double slack = Harness::kFrameMs + 1) {
    return times.size() == 1 && times[0] >= expected - 1e-6 && times[0] <= expected + slack;
}

// Searches the viewer's own scene view, which does not contain the card layer in the stage
// overlay. The scene must already exist, since the result of `find` is used unchecked.
std::vector<engine::DisplayObject*> inView(Harness& h, const std::string& picture) {
    std::vector<engine::DisplayObject*> out;
    h.eng().scenes.find("scr_vocabulary")->view().forEach([&](engine::DisplayObject& o) {
        if (auto* img = dynamic_cast<engine::Image*>(&o); img && img->picture() == picture) out.push_back(&o);
    });
    return out;
}

constexpr float kSwipeY = 345;  // below the picture, above the keyboard

}  // namespace

// The first harness runs to 10 s and compares logged sound times with the schedule. By then the
// drop is long over, so a second harness replays the same card and stops at chosen moments to look
// at positions.
TEST_F(Cards, LettersDropOneASecondThenTheWordIsSpokenAndTheLeadInFollows) {
    Harness h{{.resourceDir = res.path}};
    size_t mark = h.soundMark();
    double t0 = openCard(h, "animals", 2);  // "dog"
    const float H = h.app().H();
    runUntil(h, t0, 10000);
    EXPECT_TRUE(near(playedAt(h, mark, "letter_sound/d.mp3", t0), 1000));
    EXPECT_TRUE(near(playedAt(h, mark, "letter_sound/o.mp3", t0), 2000));
    EXPECT_TRUE(near(playedAt(h, mark, "letter_sound/g.mp3", t0), 3000));
    EXPECT_TRUE(near(playedAt(h, mark, "english/animal/dog.mp3", t0), wordSpokenAt(3)));
    for (const auto& f : h.sounds(mark))
        EXPECT_NE(f.rfind("animals_sound/", 0), 0u) << "the first card plays no cry: " << f;

    // Each letter falls from the top into its slot over half a second.
    Harness g{{.resourceDir = res.path}};
    t0 = openCard(g, "animals", 2);
    // The first letter is due at 1000 ms, so at 999 there must be no letter at all. At 1250 it is
    // half way through its fall, strictly between the top and the slot line at H - 180, and by
    // 1500 plus a frame it has landed.
    runUntil(g, t0, 999);
    EXPECT_TRUE(slotTexts(g).empty());
    runUntil(g, t0, 1250);
    ASSERT_EQ(slotTexts(g).size(), 1u);
    auto* d = slotTexts(g)[0];
    EXPECT_EQ(d->text(), "d");
    EXPECT_GT(d->y, 0);
    EXPECT_LT(d->y, H - 180);
    runUntil(g, t0, 1500 + Harness::kFrameMs);
    EXPECT_FLOAT_EQ(d->y, H - 180);
    runUntil(g, t0, leadInAt(3) - 1);
    EXPECT_FALSE(g.shows("images/one_tap_finger.png"));
    runUntil(g, t0, leadInAt(3) + Harness::kFrameMs);
    EXPECT_TRUE(g.shows("images/one_tap_finger.png"));
    EXPECT_EQ(slotString(g), "dog");
}

// The switch from large to small circles lies between 7 and 8 letters. For "giraffe" x0 is 32, so
// the circles run from 64 to 256, whose middle is 160. For "hippopotamus" x0 is -9 and they run
// from 17 to 303; at the large spacing of 32 the first would sit at -16, off the screen.
TEST_F(Cards, SlotRowIsCentredWithLargeCirclesForShortWordsAndSmallOnesForLongWords) {
    // x0 = W/2 - spacing (n + 1) / 2: circle i at x0 + spacing i, so the row's middle is W/2.
    struct Case {
        int position;
        int n;
        float size, spacing, x0;
    } cases[] = {
        {4, 7, 30, 32, 160 - 128},   // "giraffe"
        {5, 8, 24, 26, 160 - 117},   // "elephant"
        {6, 12, 24, 26, 160 - 169},  // "hippopotamus": its first circle at 17, whole on the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Harness h{{.resourceDir = res.path}};
        // The x0 column is worked out from a middle of 160, so the table holds for a width of 320
        // and no other.
        ASSERT_FLOAT_EQ(h.app().W(), 320);
        openCard(h, "animals", c.position);
        auto circles = h.findPictures("images/green_circle.png");
        ASSERT_EQ(circles.size(), static_cast<size_t>(c.n));
        // `i` counts from 1 as in the formula above, while the vector counts from 0. The check
        // also needs the circles to be returned in row order, left to right.
        for (int i = 1; i <= c.n; ++i) {
            auto* o = circles[static_cast<size_t>(i - 1)];
            EXPECT_FLOAT_EQ(o->x, c.x0 + c.spacing * static_cast<float>(i));
            EXPECT_FLOAT_EQ(o->y, h.app().H() - 180);
            EXPECT_FLOAT_EQ(o->width, c.size);
            EXPECT_FLOAT_EQ(o->height, c.size);
        }
    }
}

// An English preference still gets a translation, the traditional one, just as zh-Hant does;
// zh-Hans switches to the simplified one. The word itself keeps its stored capital in the title.
TEST_F(Cards, TitleShowsTheWordAsStoredAndTheTranslationOfTheLanguage) {
    struct Case {
        const char* preference;
        const char* title;
    } cases[] = {
        {"en-US", "Giraffe Giraffe-繁"},
        {"zh-Hant-TW", "Giraffe Giraffe-繁"},
        {"zh-Hans-CN", "Giraffe Giraffe-简"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preference);
        // The language is given when the harness is built, so each preference needs its own.
        Harness h{{.lang = c.preference, .resourceDir = res.path}};
        openCard(h, "animals", 4);
        EXPECT_EQ(cardTitle(h), c.title);
        auto* title = h.findText(c.title);
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->x, h.app().W() / 2);
        EXPECT_FLOAT_EQ(title->y, 90);
        EXPECT_FLOAT_EQ(title->style().size, 30);
        // Files are named by the lower-case word.
        EXPECT_TRUE(h.shows("images/animals/giraffe.png"));
    }
}

TEST_F(Cards, HomeDoesNothingWhileLettersDropAndLeavesForGoodOnceTheWordIsSpoken) {
    // Pressed at the moment the card is ready, and pressed in the middle of the completion sequence.
    for (bool duringCompletion : {false, true}) {
        SCOPED_TRACE(duringCompletion ? "during the completion sequence" : "when the word is spoken");
        Harness h{{.resourceDir = res.path}};
        double t0 = openCard(h, "animals", 1);  // "cat"
        // The third letter of "cat" drops at 3000 ms, so at 2500 the card is still busy and the
        // tap must be ignored.
        runUntil(h, t0, 2500);
        h.tap(35, 150);
        EXPECT_EQ(h.scene(), "scr_vocabulary") << "not ready yet";
        runUntil(h, t0, wordSpokenAt(3) + 1);
        if (duringCompletion) {
            runUntil(h, t0, exerciseAt(3) + 1);
            // Typing the last letter starts the completion sequence. Leaving 1.5 s into it means
            // its timers for the spoken word, the cry and the move to the next card are still
            // pending.
            for (const char* k : {"c", "a", "t"}) h.key(k);
            h.frames(2);
            h.advance(1500);
        }
        size_t mark = h.soundMark();
        int index = h.app().myapp.img_index;
        h.tap(35, 150);
        EXPECT_EQ(h.scene(), "scr_animals_list");
        EXPECT_TRUE(h.eng().stage.overlay->children().empty()) << "the card layer is emptied at once";
        // Twenty seconds outlast the lead-in and the whole completion sequence. A timer that
        // survived leaving would show up here as a sound, a changed index, a finger, a keyboard or
        // a live emitter.
        h.advance(20000);
        // The message after `<<` is evaluated just when the expectation fails, so `front()` is not
        // called on an empty vector.
        EXPECT_TRUE(h.sounds(mark).empty()) << h.sounds(mark).front();
        EXPECT_EQ(h.app().myapp.img_index, index);
        EXPECT_FALSE(h.shows("images/one_tap_finger.png"));
        EXPECT_FALSE(h.shows("images/keyboard/1.png"));
        EXPECT_EQ(h.eng().particles().emitterCount(), 0u);
    }
}

// Position 31 is the end of the list, so moving on must wrap to 1 and not reach 32. The index is
// read shortly before the 6000 ms mark and again shortly after it, which pins down the moment of
// the move as well as its target.
TEST_F(Cards, AfterTheLastItemComesTheFirst) {
    Harness h{{.resourceDir = res.path}};
    double t0 = openCard(h, "animals", 31);  // "zebra"
    runUntil(h, t0, exerciseAt(5) + 1);
    for (const char* k : {"z", "e", "b", "r", "a"}) h.key(k);
    h.frames(1);
    double done = h.now();
    h.advance(6000 - Harness::kFrameMs * 2);
    EXPECT_EQ(h.app().myapp.img_index, 31);
    runUntil(h, done, 6000 + 4 * Harness::kFrameMs);  // three chained timers, each due at a frame
    EXPECT_EQ(h.app().myapp.img_index, 1);
    EXPECT_EQ(cardTitle(h), "Cat Cat-繁");
    // "zebra" had five circles and "cat" has three, so a count of 3 also shows that the old row
    // was removed.
    EXPECT_EQ(h.findPictures("images/green_circle.png").size(), 3u);
    EXPECT_FALSE(h.shows("images/keyboard/1.png")) << "the keyboard hides on the next card";
}

// A cry needs both the animals category and the item's sound flag; with either missing, the tap
// falls back to the English word. The console line accompanies the cry alone, and a fresh harness
// per case keeps an earlier line from being found.
TEST_F(Cards, ThePictureCriesForAnimalsThatHaveACryAndOtherwiseSaysTheWord) {
    struct Case {
        const char* cate;
        int position;
        const char* sound;
        bool line;
    } cases[] = {
        {"animals", 1, "animals_sound/cat.mp3", true},
        {"animals", 2, "english/animal/dog.mp3", false},
        {"animals", 3, "english/animal/hen.mp3", false},
        {"fruits", 1, "english/fruit/kiwi.mp3", false},  // its `sound` is true, but only animals cry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        Harness h{{.resourceDir = res.path}};
        openCard(h, c.cate, c.position);
        ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
        size_t mark = h.soundMark();
        h.tap(h.app().W() / 2, h.app().H() / 2 - 30);
        EXPECT_EQ(h.sounds(mark), std::vector<std::string>{c.sound});
        EXPECT_EQ(h.consoleHas("animals sound load"), c.line);
    }
}

TEST_F(Cards, TheEnglishButtonSaysTheWordWhetherOrNotTheCardIsReady) {
    Harness h{{.resourceDir = res.path}};
    double t0 = openCard(h, "animals", 4);
    // 500 ms is before the first letter drops, and the second moment is just after the
    // seven-letter word was spoken by the card itself. The mark is taken after the wait, so the
    // drop sounds and that automatic speech stay out of the comparison.
    for (double at : {500.0, wordSpokenAt(7) + 100}) {
        runUntil(h, t0, at);
        size_t mark = h.soundMark();
        h.tap(h.app().W() - 30, 200);
        EXPECT_EQ(h.sounds(mark), std::vector<std::string>{"english/animal/giraffe.mp3"});
    }
}

// Elements that stay with the scene must be built once and reused, while the card in the overlay
// is replaced. Both are counted on each visit, because a duplicate lying exactly over the first
// would not be noticed by looking.
TEST_F(Cards, ThreeVisitsShowOneSetOfElements) {
    Harness h{{.resourceDir = res.path}};
    size_t listeners = 0;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        openGrid(h, "scr_animals_list");
        h.tap(40, 110);
        double t0 = h.now();
        ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
        for (const char* p : {"images/bg_animal_menu3.png", "button/btn_home.png", "images/wood_panel.png",
                              "images/hint_image.png", "button/lang_eng.png", "images/keyboard/1.png",
                              "images/keyboard/26.png", "images/face_happy.png", "images/face_sad.png"})
            EXPECT_EQ(inView(h, p).size(), 1u) << p;
        ASSERT_EQ(h.eng().stage.overlay->children().size(), 1u);
        EXPECT_EQ(h.findPictures("images/animals/cat.png").size(), 1u);
        // The first visit sets the baseline. A listener added again on a later visit without the
        // old one being removed would raise the count and make one touch act twice.
        if (visit == 1) listeners = h.eng().input.unconsumedListenerCount();
        EXPECT_EQ(h.eng().input.unconsumedListenerCount(), listeners);
        // Home is ignored until the word has been spoken, so without this wait the loop could not
        // get back to the grid.
        runUntil(h, t0, wordSpokenAt(3) + 1);
        h.tap(35, 150);
        ASSERT_TRUE(h.waitForScene("scr_animals_list"));
    }
}

TEST_F(Cards, TheCardLayerStaysOutOfScreenTransitions) {
    Harness h{{.resourceDir = res.path}};
    openCard(h, "animals", 1);
    // Everything up to the next `gotoScene` is checked while the fade-in is still running, so no
    // frames may be advanced before it.
    ASSERT_TRUE(h.eng().scenes.transitioning());
    auto* photo = h.findPicture("images/animals/cat.png");
    ASSERT_NE(photo, nullptr);
    // Climbs from the photo to its ancestor directly below the stage root. That ancestor must be
    // the overlay, a sibling of the scene views, which is why the view's fading alpha does not
    // reach the card.
    const engine::DisplayObject* top = photo;
    while (top->parent() && top->parent() != h.eng().stage.root.get()) top = top->parent();
    EXPECT_EQ(top, h.eng().stage.overlay.get());
    EXPECT_LT(h.eng().scenes.find("scr_vocabulary")->view().alpha, 1.0f) << "the screen fades in";
    EXPECT_FLOAT_EQ(h.eng().stage.overlay->alpha, 1.0f) << "while the card is already there";
    // No frame is run between this call and the check, so the layer has to be emptied by the start
    // of the transition and not by its end.
    h.eng().scenes.gotoScene("scr_animals_list", {engine::Transition::SlideLeft, 100, {}});
    EXPECT_TRUE(h.eng().stage.overlay->children().empty())
        << "and it goes as soon as the screen starts to hide";
}

// The cry depends on the item arrived at, not the one left: from 3 the card moves to Giraffe,
// which cries, and from 2 to Hen, which does not.
TEST_F(Cards, MovingOnPlaysTheNewItemsCryOnlyWhenItHasOne) {
    // Swiping to the next card is the same move as the end of an exercise.
    struct Case {
        int from;
        const char* cry;  // of the item moved to; nullptr: none
    } cases[] = {
        {1, nullptr}, {2, nullptr}, {3, "animals_sound/giraffe.mp3"}, {30, "animals_sound/zebra.mp3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Harness h{{.resourceDir = res.path}};
        double t0 = openCard(h, "animals", c.from);
        runUntil(h, t0, 12000);
        size_t mark = h.soundMark();
        // The cry is expected at once, with no time advanced after the drag. Comparing the whole
        // list of cries also catches one that is played twice or belongs to another animal.
        h.drag(150, kSwipeY, 290, kSwipeY);
        EXPECT_EQ(h.app().myapp.img_index, c.from + 1);
        std::vector<std::string> cries;
        for (const auto& f : h.sounds(mark))
            if (f.rfind("animals_sound/", 0) == 0) cries.push_back(f);
        EXPECT_EQ(cries, c.cry ? std::vector<std::string>{c.cry} : std::vector<std::string>{});
    }
}

// The accepted swipes are 140 long, and a stroke of 100 is refused, so the limit lies between
// them. The stroke on the picture is also 140 long and fails just because of where it starts. In
// the case at 2500 ms the third letter of "hen" has yet to drop.
TEST_F(Cards, SwipesPageOnlyWhenReadyAndFarEnough) {
    struct Case {
        const char* what;
        int from;
        double at;  // ms after the card was built
        float x1, y1, x2, y2;
        int to;
    } cases[] = {
        {"left goes back", 3, 8000, 290, kSwipeY, 150, kSwipeY, 2},
        {"right goes on", 3, 8000, 150, kSwipeY, 290, kSwipeY, 4},
        {"left from the first wraps to the last", 1, 8000, 290, kSwipeY, 150, kSwipeY, 31},
        {"a swipe in the exercise pages too", 3, 20000, 290, kSwipeY, 150, kSwipeY, 2},
        {"not ready: letters still dropping", 3, 2500, 290, kSwipeY, 150, kSwipeY, 3},
        {"100 sideways is not enough", 3, 8000, 250, kSwipeY, 150, kSwipeY, 3},
        {"a downward stroke", 3, 8000, 300, 230, 300, 350, 3},
        {"on the picture", 3, 8000, 220, 226, 80, 226, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h{{.resourceDir = res.path}};
        double t0 = openCard(h, "animals", c.from);
        runUntil(h, t0, c.at);
        h.drag(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(h.app().myapp.img_index, c.to);
        if (c.to != c.from) {
            // The expected title is built from the list the app itself reads, with `to - 1`
            // turning the position into an array index. It shows that the card on display follows
            // `img_index` and not merely that the number changed.
            nlohmann::json list = readVocabularyList(h.app().util, h.eng().console, "animals");
            EXPECT_EQ(cardTitle(h), itemEnglish(list[static_cast<size_t>(c.to - 1)]) + " " +
                                        itemTranslation(list[static_cast<size_t>(c.to - 1)], "en"));
            EXPECT_FALSE(h.shows("images/keyboard/1.png"));
        }
    }
}

// A swipe that began on the background belongs to the stroke recogniser wherever it ends: over the
// picture, a button or a key it is still heard, it pages, and it leaves no points for the next stroke.
TEST_F(Cards, ASwipeEndingOnThePictureAButtonOrAKeyIsHeardAndTheNextSwipeWorksToo) {
    // Written out because the table below is filled before a harness exists to ask.
    const float W = 320, H = 512;
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
    } cases[] = {
        {"ends on the picture", 305, 260, 160, 240},
        {"ends on the home button", 300, 150, 35, 150},
        {"ends on a key", 312, H - 134, 158, H - 134},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h{{.resourceDir = res.path}};
        double t0 = openCard(h, "animals", 3);  // "hen", in its exercise from 6800 ms
        runUntil(h, t0, 8000);
        ASSERT_TRUE(h.shows("images/keyboard/4.png"));
        size_t mark = h.soundMark();
        h.drag(c.x1, c.y1, c.x2, c.y2);
        auto& gesture = h.app().gesture();
        EXPECT_EQ(gesture.GestureResult(), "SwipeL");
        // Points left over would be joined to the following stroke and could spoil its
        // recognition.
        EXPECT_TRUE(gesture.linePoints.empty());
        EXPECT_EQ(h.app().myapp.img_index, 2);
        for (const auto& f : h.sounds(mark)) EXPECT_NE(f, "letter_sound/d.mp3") << "no key acted";
        // The next clean swipe on the background pages again.
        double t1 = h.now();
        // The card just opened starts dropping its letters and ignores swipes meanwhile, so it
        // gets its own 8 seconds counted from the page turn.
        runUntil(h, t1, 8000);
        h.drag(W - 30, kSwipeY, 150, kSwipeY);
        EXPECT_EQ(gesture.GestureResult(), "SwipeL");
        EXPECT_EQ(h.app().myapp.img_index, 1);
    }
}

TEST_F(Cards, ShowingWritesTheListLengthAndPausesTheMusic) {
    Harness h{{.resourceDir = res.path}};
    // Starts the music on channel 1 first, so that there is something for the viewer to pause.
    h.eng().audio.play(h.app().myapp.sounds.Music, 1, engine::kLoopForever, 5000);
    openCard(h, "fruits", 2);
    EXPECT_TRUE(h.consoleHas("vocabulary :24"));
    EXPECT_TRUE(h.eng().audio.paused(1));
    EXPECT_TRUE(h.shows("images/bg_fruit.png"));
    EXPECT_FLOAT_EQ(h.findPicture("images/bg_fruit.png")->alpha, 0.7f);
}

TEST_F(Cards, BadParametersOrAnEmptyListLeaveAWorkingScreen) {
    FixtureContent c = cardContent();
    c.food = nlohmann::json::array();
    CardsResources empty{c};
    Harness h{{.resourceDir = empty.path}};
    // Set by hand because the scene is entered directly here, without the helper that opens a
    // card. With an unknown category the viewer reports it and falls back to the animals, where
    // index 1 is Cat.
    h.app().myapp.img_index = 1;
    h.eng().scenes.gotoScene("scr_vocabulary", {engine::Transition::None, 0, {{"cate_type", "toys"}}});
    EXPECT_TRUE(h.consoleHasPrefix("scr_vocabulary: no category"));
    EXPECT_EQ(cardTitle(h), "Cat Cat-繁");
    h.eng().scenes.gotoScene("scene_play");
    // An empty list has no letters to drop and no word to speak, yet the card must still become
    // ready, or the home button would stay blocked and the user could not leave.
    openCard(h, "food", 1);
    ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
    EXPECT_TRUE(h.consoleHas("vocabulary :0"));
    h.advance(10000);
    h.tap(35, 150);
    EXPECT_EQ(h.scene(), "scr_food_list") << "with nothing to show, home still works";
    // A position beyond the 31 items is reported and replaced by 1, and `img_index` is corrected
    // too, so later moves count from a valid item.
    openCard(h, "animals", 99);
    EXPECT_TRUE(h.consoleHas("scr_vocabulary: position 99 is not in the list; showing item 1"));
    EXPECT_EQ(h.app().myapp.img_index, 1);
}

// `particles()` returns the system of the scene on show, so its result changes when the grid
// opens. Clean-up of the viewer has to reach the viewer's own system, since by the time the scene
// is removed the current one belongs to the grid.
TEST_F(Cards, AHiddenViewerThatIsRemovedLeavesOtherScreensParticlesAlone) {
    Harness h{{.resourceDir = res.path}};
    openCard(h, "animals", 1);
    ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
    // Taken while the viewer is on show; after `openGrid` the same call gives another system. The
    // reference is not used once the scene has been removed.
    engine::ParticleSystem& viewers = h.eng().particles();
    EXPECT_TRUE(viewers.hasPreset("Sparks"));
    openGrid(h, "scr_animals_list");
    ASSERT_TRUE(h.eng().scenes.exists("scr_vocabulary"));
    EXPECT_EQ(viewers.presetCount(), 0u) << "hiding the viewer clears its particles";
    EXPECT_EQ(viewers.emitterCount(), 0u);
    ASSERT_NE(&h.eng().particles(), &viewers) << "the grid has a system of its own";
    h.eng().particles().definePreset("Other", {});
    h.eng().scenes.removeScene("scr_vocabulary");
    EXPECT_FALSE(h.eng().scenes.exists("scr_vocabulary"));
    EXPECT_TRUE(h.eng().particles().hasPreset("Other"));
}

namespace {

// The swaying card picture on a big tablet, drawn by SDL's software renderer at 5 pixels a content unit:
// there a card picture's triangles are past what SDL's software triangle code holds.
TEST(CardPicture, SwaysWholeOnABigTabletsSoftwareRenderer) {
    // No resource directory is passed, unlike in the tests above: the pixel check below needs the
    // dog's real picture.
    Harness h{{.model = "iPad", .pixelWidth = 1800, .pixelHeight = 2400}};
    const double t0 = openCard(h, "animals", 0);
    ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
    TempDir dir;
    const std::string path = dir.path() + "/card.png";
    // The sway's scale rises and falls over about 940 ms; its turn reaches 12 degrees over 3.8 s.
    for (double at : {600.0, 850.0, 1100.0, 1350.0}) {
        SCOPED_TRACE(at);
        runUntil(h, t0, at);
        engine::DisplayObject* dog = h.findPicture(pictureFile(*descriptorFor("animals"), "dog"));
        ASSERT_NE(dog, nullptr);
        ASSERT_TRUE(h.shot(path));
        const PicturePixels shot = PicturePixels::read(path);
        ASSERT_GT(shot.width(), 0);
        // Screen pixels per content unit, taken from the shot itself. Object positions are in
        // content units and have to be multiplied by it before a pixel is read.
        const float k = static_cast<float>(shot.width()) / h.app().W();
        // Looked up again for each shot, since the picture is moving between them.
        const engine::Vec2 c = h.centre(*dog);
        // The middle of the dog's face is light cream; the grass behind it is far darker.
        int light = 0, all = 0;
        // Samples a square of 31 by 31 points around the centre, 961 in all, so at least 481 must
        // be light. Asking for a majority leaves room for darker details of the face, while a
        // triangle missing over the middle would let the dark grass through and pull the count
        // down.
        for (float y = c.y - 15; y <= c.y + 15; y += 1)
            for (float x = c.x - 15; x <= c.x + 15; x += 1, ++all)
                light += shot.at(static_cast<int>(x * k), static_cast<int>(y * k)).brightness() > 600 ? 1 : 0;
        EXPECT_GT(light, all / 2);
    }
}

}  // namespace
