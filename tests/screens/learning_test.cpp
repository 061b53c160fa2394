// The learning record through the whole app: a child's visit (a card spelled, quiz answers) leaves the
// record it should and keeps it over a restart; a damaged record is set aside while the game plays on;
// the review round from the hub asks the due words first; the sticker book shows the learned words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/app.h"
#include "app/category.h"
#include "engine/widgets/image_button.h"
#include "learning/rules.h"
#include "quiz/question_store.h"
#include "screens/cards_support.h"
#include "support/harness.h"

namespace wordlark::testing {
namespace {

using learning::EventKind;
using learning::kDayMs;
using learning::WordId;

constexpr std::int64_t kNoon = 1700049600000LL;  // 2023-11-15, midday UTC

struct Clock {
    std::int64_t now = kNoon;
    void use(Harness& h) {
        h.app().learning().useClock([this] { return now; });
    }
};

std::vector<std::string> wordsOf(const std::string& file) {
    std::ifstream in(Harness::sourceDir() + "/assets/" + file);
    std::vector<std::string> out;
    for (const auto& item : nlohmann::json::parse(in)) out.push_back(itemWord(item));
    return out;
}

class Learning : public ::testing::Test {
protected:
    std::unique_ptr<Harness> boot(HarnessOptions o = {}) {
        o.documentsDir = docs_.path();
        auto h = std::make_unique<Harness>(o);
        EXPECT_TRUE(h->waitForScene("scene_play"));
        clock_.use(*h);
        return h;
    }
    // The first child's folder, where the record lives once the app has started (a file written before the
    // first start moves there with the child's other files).
    std::string childDocs() const { return docs_.path() + "/child-1"; }
    learning::WordState state(Harness& h, const std::string& category, const std::string& word) {
        return h.app().learning().state({category, word});
    }
    // The quiz on screen: its answer word, and the picture button for `right` or a wrong one.
    static std::string asked(Harness& h) {
        for (auto* t : h.allTexts())
            if (!t->text().empty() && t->text().back() == '?')
                return t->text().substr(0, t->text().size() - 1);
        return {};
    }
    static void answer(Harness& h, bool right) {
        const std::string word = asked(h);
        engine::ImageButton* chosen = nullptr;
        h.eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
            auto* b = dynamic_cast<engine::ImageButton*>(&o);
            if (!chosen && b && !b->name.empty() && b->effectivelyVisible() && (b->name == word) == right)
                chosen = b;
        });
        ASSERT_TRUE(chosen) << "no picture to tap";
        auto c = h.centre(*chosen);
        h.tap(c.x, c.y);
    }
    // A word learned by the rule: met on a card, spelled, right in the quiz on two days.
    void learn(Harness& h, const WordId& id) {
        auto& r = h.app().learning();
        const std::int64_t was = clock_.now;
        clock_.now = was - 2 * kDayMs;
        r.report({EventKind::CardSeen, id});
        r.report({EventKind::SpellingDone, id});
        r.report({EventKind::QuizRight, id, 1200});
        clock_.now = was - kDayMs;
        r.report({EventKind::QuizRight, id, 900});
        clock_.now = was + 60000;  // the next word is learned a minute later
    }

    TempDir docs_;
    Clock clock_;
};

TEST_F(Learning, AVisitLeavesItsRecordAndTheRecordOutlivesARestart) {
    std::string asked1, asked2;
    {
        auto hp = boot();
        Harness& h = *hp;
        // A card of "dog" (three letters): a wrong key, then the word.
        const double t0 = openCard(h, "animals", 1);
        runUntil(h, t0, exerciseAt(3) + 1600);
        ASSERT_TRUE(h.tapPicture(keyPicture('x')));
        for (char c : std::string("dog")) ASSERT_TRUE(h.tapPicture(keyPicture(c))) << c;
        runUntil(h, t0, exerciseAt(3) + 1600 + 7000);  // the completion sequence has moved on to "cat"
        // The quiz: a right answer, then a wrong one.
        h.eng().scenes.gotoScene("scr_match_photo",
                                 {engine::Transition::CrossFade, 250, toParams(*descriptorFor("animals"))});
        h.advance(4300);
        asked1 = asked(h);
        answer(h, true);
        h.advance(700);
        asked2 = asked(h);
        answer(h, false);
        h.advance(1100);  // the once-a-second save has run
        EXPECT_EQ(h.app().learning().unsaved(), 0u);

        auto dog = state(h, "animals", "dog");
        EXPECT_EQ(dog.progress.cardsSeen, 1);
        EXPECT_EQ(dog.lettersHeard, 3);
        EXPECT_EQ(dog.progress.wrongKeys, 1);
        EXPECT_EQ(dog.rightKeys, 3);
        EXPECT_EQ(dog.cleanSpellings, 1);
        EXPECT_EQ(dog.progress.box, 1);
        EXPECT_EQ(state(h, "animals", "cat").progress.cardsSeen, 1) << "the next card was seen too";
        EXPECT_EQ(state(h, "animals", asked1).progress.right, 1);
        EXPECT_GE(state(h, "animals", asked1).totalMs, 0);
        EXPECT_LT(state(h, "animals", asked1).totalMs, 1000) << "tapped within a second of the question";
        EXPECT_EQ(state(h, "animals", asked2).progress.wrong, 1);
        EXPECT_TRUE(std::filesystem::exists(childDocs() + "/learning.sqlite"));
    }
    // A new run over the same documents folder.
    auto h = boot();
    auto dog = state(*h, "animals", "dog");
    EXPECT_EQ(dog.progress.cardsSeen, 1);
    EXPECT_EQ(dog.progress.wrongKeys, 1);
    EXPECT_EQ(dog.cleanSpellings, 1);
    EXPECT_EQ(state(*h, "animals", asked1).progress.right, 1);
    EXPECT_EQ(state(*h, "animals", asked2).progress.wrong, 1);
}

TEST_F(Learning, ADamagedRecordIsSetAsideAndTheGamePlaysOn) {
    {
        std::ofstream out(docs_.path() + "/learning.sqlite", std::ios::binary);
        out << "not a database at all, just words";
    }
    auto h = boot();
    EXPECT_TRUE(
        h->consoleHasPrefix("learning.sqlite in the documents folder is not a usable learning record"));
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(childDocs()))
        aside += e.path().filename().string().rfind("learning.sqlite.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
    EXPECT_TRUE(h->app().learning().isOpen());
    EXPECT_TRUE(h->app().myapp.db.isOpen()) << "the quiz database is untouched";
    const double t0 = openCard(*h, "animals", 2);
    runUntil(*h, t0, 2000);
    EXPECT_EQ(state(*h, "animals", "cat").progress.cardsSeen, 1);
}

TEST_F(Learning, TheReviewRoundAsksTheDueWordsFirstThenNewOnesEachWithItsOwnCategory) {
    auto h = boot();
    auto& r = h->app().learning();
    // Three words seen on cards some days ago, now due; one seen today, not due.
    clock_.now = kNoon - 3 * kDayMs;
    r.report({EventKind::CardSeen, {"fruit", "pear"}});
    clock_.now = kNoon - 2 * kDayMs;
    r.report({EventKind::CardSeen, {"food", "rice"}});
    r.report({EventKind::CardSeen, {"animals", "owl"}});
    clock_.now = kNoon;
    r.report({EventKind::CardSeen, {"animals", "cat"}});

    h->eng().scenes.gotoScene("scr_voc_olympic", {engine::Transition::SlideLeft, 100, {}});
    ASSERT_TRUE(h->waitForScene("scr_voc_olympic"));
    h->tap(45, 340);
    ASSERT_TRUE(h->waitForScene("scr_match_photo"));

    std::map<std::string, std::vector<std::string>> lists = {{"animals", wordsOf("animals.json")},
                                                             {"fruit", wordsOf("fruit.json")},
                                                             {"food", wordsOf("food.json")}};
    auto categoryOf = [&](const std::string& w) {
        for (const auto& [c, words] : lists)
            if (std::find(words.begin(), words.end(), w) != words.end()) return c;
        return std::string("?");
    };
    quiz::QuestionStore store(&h->app().myapp.db);
    std::vector<std::string> answers;
    for (int n = 1; n <= 10; ++n) {
        auto q = store.fetch(n);
        ASSERT_TRUE(q) << n;
        answers.push_back(q->answer);
        for (const auto& w : q->words)
            EXPECT_EQ(categoryOf(w), categoryOf(q->answer)) << "question " << n << ": " << w;
    }
    EXPECT_EQ(answers[0], "pear");
    EXPECT_EQ(std::set<std::string>(answers.begin() + 1, answers.begin() + 3),
              (std::set<std::string>{"rice", "owl"}));
    EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()).size(), 10u);
    EXPECT_EQ(answers[3], "cat") << "seen on a card today and never asked: a new word, after the due ones";
    for (size_t i = 4; i < answers.size(); ++i)
        EXPECT_EQ(std::set<std::string>({"pear", "rice", "owl", "cat"}).count(answers[i]), 0u)
            << "only four words met: words never met fill the round";

    // The first question shows the fruit's picture; answering it reports to the fruit word.
    h->advance(4300);
    EXPECT_EQ(asked(*h), "pear");
    EXPECT_TRUE(h->shows("images/fruit/pear.png"));
    answer(*h, true);
    EXPECT_EQ(state(*h, "fruit", "pear").progress.right, 1);
    EXPECT_EQ(state(*h, "fruit", "pear").progress.box, 2) << "right when due: one box up";
    h->advance(700);
    EXPECT_TRUE(
        h->shows(std::string(asked(*h) == "rice" ? "images/food/rice.png" : "images/animals/owl.png")));
}

TEST_F(Learning, TheStickerBookShowsTheLearnedWordsAndCelebratesTheNewOnes) {
    for (auto [model, w, hgt, name] :
         {std::tuple{"iPhone", 640, 960, "phone"}, std::tuple{"iPad", 768, 1024, "tablet"}}) {
        std::filesystem::remove_all(docs_.path());
        std::filesystem::create_directories(docs_.path());
        auto h = boot({.model = model, .pixelWidth = w, .pixelHeight = hgt});
        learn(*h, {"fruit", "apple"});
        for (const char* word : {"dog", "cat", "lion"}) learn(*h, {"animals", word});
        // A word met but not learned stays an empty slot.
        h->app().learning().report({EventKind::CardSeen, {"animals", "cow"}});
        const float H = h->app().H();
        const size_t mark = h->soundMark();
        h->tap(56, H - 40);
        ASSERT_TRUE(h->waitForScene("scr_sticker_book"));
        h->advance(300 + 400 * 2 + 200);  // the third sticker is popping
        std::set<std::string> stickers;
        h->eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (o.name == "sticker" && o.effectivelyVisible() && o.parent())
                stickers.insert(o.parent()->name);
        });
        EXPECT_EQ(stickers, (std::set<std::string>{"dog", "cat", "lion"}))
            << "the animals page, the newest's";
        EXPECT_TRUE(h->findText("Animals 3 / " + std::to_string(wordsOf("animals.json").size())))
            << "the page named with its count";
        EXPECT_EQ(countOf(h->sounds(mark), "music/claphand.mp3"), 1u);
        EXPECT_GT(h->eng().scenes.current()->particles().liveParticles(), 0u) << "the sparkle";
        EXPECT_TRUE(h->shot(std::string(WORDLARK_BINARY_DIR) + "/sticker_book_" + name + ".png"));
        h->advance(2000);
        EXPECT_TRUE(h->shot(std::string(WORDLARK_BINARY_DIR) + "/sticker_book_" + name + "_settled.png"));
        // The fruit page: one sticker, no new celebration when the book opens again later.
        h->tap(h->app().W() / 2, 50);
        h->advance(1500);
        size_t fruit = 0;
        h->eng().stage.root->forEach(
            [&](engine::DisplayObject& o) { fruit += o.name == "sticker" && o.effectivelyVisible(); });
        EXPECT_EQ(fruit, 1u);
        EXPECT_EQ(countOf(h->sounds(mark), "music/claphand.mp3"), 2u) << "the apple was new as well";
        h->tap(40, H - 38);
        ASSERT_TRUE(h->waitForScene("scene_play"));
        const size_t again = h->soundMark();
        h->tap(56, H - 40);
        ASSERT_TRUE(h->waitForScene("scr_sticker_book"));
        h->advance(1500);
        EXPECT_EQ(countOf(h->sounds(again), "music/claphand.mp3"), 0u) << "nothing new since the last look";
    }
}

}  // namespace
}  // namespace wordlark::testing
