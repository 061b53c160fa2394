// The learning record's rules on their own: when a word is learned, the Leitner boxes and their due
// times, and which words a review round asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "learning/rules.h"

namespace wordlark::learning {
namespace {

constexpr std::int64_t kDay0 = 20000LL * kDayMs;  // some day, at midnight
const WordId kDog{"animals", "dog"};

// One step of a history: what happened, on which day, how many hours into it.
struct Step {
    // The kinds used here fall into card events, key events and quiz answers; a quiz right, wrong
    // or timed out is what moves the learned rule and the boxes.
    EventKind kind;
    int day;
    int hour = 10;
};

// Feeds the steps through apply one after another, starting from an empty state, so the order in
// the list is the order of events. Each event carries 1500 ms.
WordState play(const std::vector<Step>& history) {
    WordState s;
    for (const Step& st : history) {
        const std::int64_t at = kDay0 + st.day * kDayMs + st.hour * 3600000LL;
        // The day number is passed beside the time and has to agree with it: day 1 at hour 9 is
        // kDay0 + kDayMs + 9 hours, and day 20001. Hours therefore stay below 24.
        s = apply(s, {st.kind, kDog, 1500, 0}, at, 20000 + st.day);
    }
    return s;
}

using K = EventKind;

// A word is learned once it has a spelling without a hint and right answers on two different days
// with no miss since the first of them. The spelling may come before or after the right days, a
// hint spoils just the card it was used on, and once reached the state stays.
TEST(LearnedRule, TableOfHistories) {
    struct Case {
        const char* what;
        std::vector<Step> history;
        bool learned;
    };
    const std::vector<Case> cases = {
        {"nothing yet", {}, false},
        {"spelled clean and right on two days",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 1}},
         true},
        {"right twice on the same day only",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 0, 18}},
         false},
        {"the only spelling needed a hint",
         {{K::CardSeen, 0}, {K::Hint, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 1}},
         false},
        {"a hint on one card, a clean spelling on the next",
         {{K::CardSeen, 0},
          {K::Hint, 0},
          {K::SpellingDone, 0},
          {K::CardSeen, 1},
          {K::SpellingDone, 1},
          {K::QuizRight, 1},
          {K::QuizRight, 2}},
         true},
        {"a miss between the two right days",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizWrong, 1}, {K::QuizRight, 2}},
         false},
        {"a time-out counts as a miss",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizTimeout, 1}, {K::QuizRight, 2}},
         false},
        {"after a miss, two new right days",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizWrong, 0}, {K::QuizRight, 1}, {K::QuizRight, 3}},
         true},
        {"a miss later in the day of a right answer undoes that day",
         {{K::CardSeen, 0},
          {K::SpellingDone, 0},
          {K::QuizRight, 0},
          {K::QuizWrong, 0, 12},
          {K::QuizRight, 1}},
         false},
        {"wrong keys do not spoil a spelling",
         {{K::CardSeen, 0},
          {K::KeyWrong, 0},
          {K::KeyWrong, 0},
          {K::SpellingDone, 0},
          {K::QuizRight, 0},
          {K::QuizRight, 1}},
         true},
        {"quiz only, never spelled", {{K::QuizRight, 0}, {K::QuizRight, 1}, {K::QuizRight, 2}}, false},
        {"spelled after the right days",
         {{K::QuizRight, 0}, {K::QuizRight, 1}, {K::CardSeen, 2}, {K::SpellingDone, 2}},
         true},
        {"once learned, a miss keeps the sticker",
         {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 1}, {K::QuizWrong, 2}},
         true},
    };
    for (const Case& c : cases) {
        WordState s = play(c.history);
        // The flag stored by apply and the answer worked out by isLearned must agree for each
        // history.
        EXPECT_EQ(s.progress.learned, c.learned) << c.what;
        EXPECT_EQ(isLearned(s), c.learned) << c.what;
    }
}

TEST(LearnedRule, LearnedAtIsTheMomentOfTheSecondRightDay) {
    // The second right answer comes 23 hours after the first, at 9 on the day after one at 10. It
    // is the change of day that counts, not a full 24 hours, and the answer need not be due in its
    // box either.
    WordState s = play({{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 1, 9}});
    EXPECT_EQ(s.progress.learnedAt, kDay0 + kDayMs + 9 * 3600000LL);
    s = play(
        {{K::CardSeen, 0}, {K::SpellingDone, 0}, {K::QuizRight, 0}, {K::QuizRight, 1, 9}, {K::QuizRight, 4}});
    EXPECT_EQ(s.progress.learnedAt, kDay0 + kDayMs + 9 * 3600000LL) << "it does not move later";
}

// Boxes 1 to 5 wait 1, 2, 4, 8 and 16 days. A right answer moves a word up just when it is due,
// and being due includes the exact moment: a card at 10 on day 0 is due at 10 on day 1. A miss or
// a time-out sends a met word back to box 1.
TEST(LeitnerBoxes, TableOfHistories) {
    struct Case {
        const char* what;
        std::vector<Step> history;
        int box;
        // Where the last step left the due time alone, this is what remains of the old interval. A
        // card seen at 10 and again at 15 is still due at 10 the next day, 19 hours on, which is 1
        // - 5/24.
        double dueInDaysAfterLast;  // from the last step's moment
    };
    const std::vector<Case> cases = {
        {"a card puts a new word in box 1", {{K::CardSeen, 0}}, 1, 1},
        {"a first right answer too", {{K::QuizRight, 0}}, 1, 1},
        {"a card seen again changes nothing", {{K::CardSeen, 0}, {K::CardSeen, 0, 15}}, 1, 1 - 5.0 / 24},
        {"right when due: box 2, two days", {{K::CardSeen, 0}, {K::QuizRight, 1}}, 2, 2},
        {"right before due: nothing moves", {{K::CardSeen, 0}, {K::QuizRight, 0, 20}}, 1, 1 - 10.0 / 24},
        {"each due right answer doubles the interval",
         {{K::CardSeen, 0}, {K::QuizRight, 1}, {K::QuizRight, 3}, {K::QuizRight, 7}},
         4,
         8},
        {"box 5 is the top",
         {{K::CardSeen, 0},
          {K::QuizRight, 1},
          {K::QuizRight, 3},
          {K::QuizRight, 7},
          {K::QuizRight, 15},
          {K::QuizRight, 31},
          {K::QuizRight, 47}},
         5,
         16},
        {"a miss: back to box 1, due in a day",
         {{K::CardSeen, 0}, {K::QuizRight, 1}, {K::QuizRight, 3}, {K::QuizWrong, 4}},
         1,
         1},
        {"a time-out: the same", {{K::CardSeen, 0}, {K::QuizRight, 1}, {K::QuizTimeout, 3}}, 1, 1},
        {"a miss on a word never met leaves it new", {{K::QuizWrong, 0}}, 0, 0},
        {"a right answer after it meets it", {{K::QuizTimeout, 0}, {K::QuizRight, 0, 11}}, 1, 1},
        {"right just after a miss: not due yet",
         {{K::CardSeen, 0}, {K::QuizWrong, 0}, {K::QuizRight, 0, 11}},
         1,
         23.0 / 24},
    };
    for (const Case& c : cases) {
        WordState s = play(c.history);
        const Step& last = c.history.back();
        const std::int64_t lastAt = kDay0 + last.day * kDayMs + last.hour * 3600000LL;
        EXPECT_EQ(s.progress.box, c.box) << c.what;
        // Box 0 means never met: a miss does not meet a word, so there is no due time, though the
        // miss itself is counted.
        if (c.box == 0) {
            EXPECT_EQ(s.progress.dueAt, 0) << c.what;
            EXPECT_EQ(s.progress.wrong, 1) << c.what << ": still counted";
            continue;
        }
        // The expected values are fractions of a day, such as 23/24, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(static_cast<double>(s.progress.dueAt - lastAt) / kDayMs, c.dueInDaysAfterLast, 1e-9)
            << c.what;
    }
}

TEST(LeitnerBoxes, CountsAndTimesOfAWord) {
    WordState s = play({{K::CardSeen, 0, 9},
                        {K::KeyRight, 0},
                        {K::KeyWrong, 0},
                        {K::Hint, 0},
                        {K::SpellingDone, 0},
                        {K::QuizRight, 1},
                        {K::QuizWrong, 1},
                        {K::QuizTimeout, 2, 17}});
    const WordProgress& p = s.progress;
    EXPECT_EQ(p.id, kDog);
    EXPECT_EQ(p.cardsSeen, 1);
    EXPECT_EQ(s.rightKeys, 1);
    EXPECT_EQ(p.wrongKeys, 1);
    EXPECT_EQ(p.hints, 1);
    EXPECT_EQ(s.spellings, 1);
    // The hint before the spelling keeps it from being clean.
    EXPECT_EQ(s.cleanSpellings, 0);
    EXPECT_EQ(p.right, 1);
    EXPECT_EQ(p.wrong, 1);
    // Time-outs have their own count and are not added to wrong, although the rules treat both as
    // a miss.
    EXPECT_EQ(p.timeouts, 1);
    // All eight events carry 1500 ms, but just the three quiz answers, right, wrong and timed out,
    // add to the total.
    EXPECT_EQ(s.totalMs, 3 * 1500);
    EXPECT_EQ(p.firstSeen, kDay0 + 9 * 3600000LL);
    EXPECT_EQ(p.lastSeen, kDay0 + 2 * kDayMs + 17 * 3600000LL);
}

WordProgress metWord(const std::string& category, const std::string& word, int box, std::int64_t dueAt) {
    WordProgress p;
    p.id = {category, word};
    p.box = box;
    p.dueAt = dueAt;
    // Any time other than 0 will do for a word that has been met. cardsSeen is left alone, so
    // these words do not pass for new ones from the cards; a test that wants one sets it.
    p.firstSeen = p.lastSeen = 1;
    return p;
}

std::vector<std::string> names(const std::vector<WordId>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids) out.push_back(id.word);
    return out;
}

// The round is filled in this order: due words, the longest overdue first; up to three new words
// from the cards; the other met words by due time; and words never met in random order. A fourth
// new word gets no special place and waits among the not yet due.
TEST(ReviewPick, DueWordsFirstThenAFewNewFromTheCardsThenSoonestDueThenNeverMet) {
    const std::int64_t now = kDay0 + 10 * kDayMs;
    std::vector<WordProgress> met = {
        metWord("animals", "cat", 2, now - 1 * kDayMs),  // due
        metWord("fruit", "apple", 1, now - 3 * kDayMs),  // due longest
        metWord("food", "cake", 3, now + 2 * kDayMs),    // not due
        metWord("food", "rice", 1, now),                 // due just now
        metWord("animals", "owl", 4, now + 1 * kDayMs),  // not due, sooner than cake
    };
    // Seen on cards today, never asked: new, the earliest seen first; four of them, three a round.
    for (int k = 0; k < 4; ++k) {
        // Due times and first sightings both rise with k, so new0 was seen first and falls due
        // first. new3 is due 7 seconds before a full day from now, which puts it ahead of pear and
        // owl.
        WordProgress p = metWord("animals", "new" + std::to_string(k), 1, now + kDayMs - 1000 * (10 - k));
        p.cardsSeen = 1;
        p.firstSeen = now - 1000 * (10 - k);
        met.push_back(p);
    }
    // Asked before and missed today: met, not new.
    WordProgress missed = metWord("fruit", "pear", 1, now + kDayMs);
    missed.cardsSeen = 1;
    missed.wrong = 1;
    met.push_back(missed);
    // Answered right by chance once, never on a card: met, not new.
    met.push_back(metWord("food", "soup", 1, now + 3 * kDayMs));
    // In the record but never met (a miss on a word never shown): as if not there.
    met.push_back(metWord("animals", "pig", 0, 0));
    // The list of words that may be asked is separate from the record: plum is in this list alone,
    // while pig has a record but still counts as never met.
    std::vector<WordId> all;
    for (const auto& p : met) all.push_back(p.id);
    all.push_back({"fruit", "plum"});
    engine::Random rng;
    auto picked = pickReview(met, all, now, rng, 20);
    ASSERT_EQ(picked.size(), 13u) << "every word once";
    // Eleven words have been met. pear and owl fall due at the same moment, so the lower box
    // decides: pear in box 1 comes before owl in box 4.
    EXPECT_EQ(names({picked.begin(), picked.begin() + 11}),
              (std::vector<std::string>{"apple", "cat", "rice",  // due, longest overdue first
                                        "new0", "new1", "new2",  // three new ones
                                        "new3", "pear", "owl", "cake", "soup"}))  // soonest due, lower box
        << "the met words before any never met";
    std::vector<std::string> neverMet = names({picked.begin() + 11, picked.end()});
    // The order of the never met words is random, so they are sorted before comparing.
    std::sort(neverMet.begin(), neverMet.end());
    EXPECT_EQ(neverMet, (std::vector<std::string>{"pig", "plum"}));

    // Four places: the three due words take theirs first, and one is left for a new word.
    EXPECT_EQ(names(pickReview(met, all, now, rng, 4)),
              (std::vector<std::string>{"apple", "cat", "rice", "new0"}));
    // Drops cat, apple, cake, rice and owl from the record. They are still in all and so now count
    // as never met, but six met words remain for five places and none of the five is reached.
    met.erase(met.begin(), met.begin() + 5);
    EXPECT_EQ(names(pickReview(met, all, now, rng, 5)),
              (std::vector<std::string>{"new0", "new1", "new2", "new3", "pear"}))
        << "nothing due: the new ones lead";
}

TEST(ReviewPick, WordsNeverMetFillTheRoundAtRandomOnlyWhenTooFewAreMet) {
    const std::int64_t now = kDay0;
    std::vector<WordId> all;
    for (int i = 0; i < 30; ++i) all.push_back({"animals", "w" + std::to_string(i)});
    std::vector<WordProgress> met = {metWord("animals", "w7", 1, now - 1),
                                     metWord("animals", "w3", 2, now + 1)};
    // One generator for the twenty rounds, not a new one in each, so the rounds can differ from
    // one another.
    engine::Random rng;
    std::set<std::string> seenFirstNeverMet;
    for (int round = 0; round < 20; ++round) {
        auto picked = pickReview(met, all, now, rng, 10);
        // Stops the test here if the round is short, as the lines below read the first three
        // entries.
        ASSERT_EQ(picked.size(), 10u);
        EXPECT_EQ(picked[0].word, "w7");
        EXPECT_EQ(picked[1].word, "w3");
        std::set<std::string> distinct;
        for (const auto& id : picked) distinct.insert(id.word);
        // w7 and w3 are in all as well, so a met word drawn a second time among the random ones
        // would show up here as fewer than ten.
        EXPECT_EQ(distinct.size(), 10u);
        seenFirstNeverMet.insert(picked[2].word);
    }
    // Filled in list order, the third place would be w0 in each of the twenty rounds and the set
    // would hold one word. Drawn at random from the 28 never met, it holds far more than five.
    EXPECT_GT(seenFirstNeverMet.size(), 5u) << "words never met are drawn at random, not in list order";
}

}  // namespace
}  // namespace wordlark::learning
