// The grown-ups' check as rules: the question in words in the three interface languages, right and wrong
// answers, and the wait after three wrong ones, on the app's clock.
#include "screens/parent/gate_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace wordlark::gate {
namespace {

TEST(GateRules, TheQuestionInWords) {
    const struct {
        Question q;
        const char* lang;
        const char* words;
        const char* text;
    } cases[] = {
        {{7, 6}, "en", "seven times six", "What is seven times six?"},
        {{3, 9}, "en", "three times nine", "What is three times nine?"},
        {{7, 6}, "zh-Hant", "七乘以六", "七乘以六是多少？"},
        {{8, 4}, "zh-Hans", "八乘以四", "八乘以四是多少？"},
        {{5, 5}, "fr", "five times five", "What is five times five?"},  // any other language reads English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(questionWords(c.q, c.lang), c.words);
        EXPECT_EQ(questionText(c.q, c.lang), c.text);
    }
    // The digits one to nine are written alike in both Chinese scripts, so the one hant table
    // serves zh-Hant and zh-Hans. The tables count from zero, hence n - 1.
    const char* en[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const char* hant[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(numberWord(n, "en"), en[n - 1]);
        EXPECT_EQ(numberWord(n, "zh-Hant"), hant[n - 1]);
        EXPECT_EQ(numberWord(n, "zh-Hans"), hant[n - 1]);
    }
}

TEST(GateRules, QuestionsAreDrawnFromTheWholeRangeAndNeverRepeatTheLastOne) {
    engine::Random rng;
    // A fixed seed makes the 2000 draws the same on each run, so the coverage check at the end
    // cannot pass one day and fail the next.
    rng.seed(11);
    std::set<std::pair<int, int>> seen;
    // The first question has no predecessor, so it is drawn without one; each later draw is told
    // which question to avoid.
    Question last = newQuestion(rng);
    for (int i = 0; i < 2000; ++i) {
        const Question q = newQuestion(rng, last);
        EXPECT_FALSE(q == last);
        EXPECT_GE(q.a, kSmallestFactor);
        EXPECT_LE(q.a, kLargestFactor);
        EXPECT_GE(q.b, kSmallestFactor);
        EXPECT_LE(q.b, kLargestFactor);
        EXPECT_GE(q.answer(), 9) << "never a one-digit guess away";
        seen.insert({q.a, q.b});
        last = q;
    }
    // The pairs are ordered, so 3 x 9 and 9 x 3 count as two. Seven values for each factor, 3 to
    // 9, give 7 x 7 = 49, and 2000 draws come to about 40 for each pair.
    EXPECT_EQ(seen.size(), 49u);
}

// The answers typed, at their times, and what the check says to each.
TEST(GateRules, RightWrongAndTheWait) {
    struct Step {
        // Milliseconds on the clock handed to the check. A wait that starts at 2 ends at 30002:
        // 29999 still waits, and 30002 itself is already accepted.
        double at;
        const char* typed;  // "=" types the right answer of the question shown then
        Verdict verdict;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"right at once", {{0, "=", Verdict::Right}}},
        {"wrong, then right", {{0, "1", Verdict::Wrong}, {100, "=", Verdict::Right}}},
        {"two wrongs do not wait",
         {{0, "1", Verdict::Wrong}, {1, "2", Verdict::Wrong}, {2, "=", Verdict::Right}}},
        {"an empty or over-long entry is wrong",
         {{0, "", Verdict::Wrong}, {1, "100", Verdict::Wrong}, {2, "=", Verdict::Right}}},
        {"three wrongs, then even the right answer waits",
         {{0, "1", Verdict::Wrong},
          {1, "2", Verdict::Wrong},
          {2, "3", Verdict::WaitNow},
          {3, "=", Verdict::Waiting},
          {29999, "=", Verdict::Waiting},
          {30002, "=", Verdict::Right}}},
        {"after the wait three new tries",
         {{0, "1", Verdict::Wrong},
          {1, "2", Verdict::Wrong},
          {2, "3", Verdict::WaitNow},
          {30002, "4", Verdict::Wrong},
          {30003, "5", Verdict::Wrong},
          {30004, "6", Verdict::WaitNow},
          {50000, "=", Verdict::Waiting},
          {60004, "=", Verdict::Right}}},
        {"a right answer resets the wrongs",
         {{0, "1", Verdict::Wrong},
          {1, "2", Verdict::Wrong},
          {2, "=", Verdict::Right},
          {3, "1", Verdict::Wrong},
          {4, "2", Verdict::Wrong},
          {5, "=", Verdict::Right}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Random rng;
        rng.seed(3);
        // A new Check for each case, so wrong answers and waits do not carry over from the case
        // before.
        Check check(rng);
        for (const Step& s : c.steps) {
            // Copied before answering, because a wrong answer replaces the question. Both the "="
            // lookup and the comparison below need the question that was on show.
            const Question before = check.question();
            std::string typed = s.typed;
            if (typed == "=") typed = std::to_string(before.answer());
            // "1".."6" are never an answer (the smallest is 9).
            EXPECT_EQ(check.answer(typed, s.at), s.verdict) << "at " << s.at << " typed " << typed;
            // Nothing is asked of the question after Right or Waiting; this checks just the two
            // verdicts that count as a wrong try.
            if (s.verdict == Verdict::Wrong || s.verdict == Verdict::WaitNow) {
                EXPECT_FALSE(check.question() == before) << "a new question after a wrong answer";
            }
            if (s.verdict == Verdict::WaitNow) {
                EXPECT_TRUE(check.waiting(s.at));
                EXPECT_EQ(check.secondsLeft(s.at), 30);
                // Seconds are rounded up: 29001 ms into a wait of 30000 leaves 999 ms, which shows
                // as 1 and not 0.
                EXPECT_EQ(check.secondsLeft(s.at + 29001), 1);
                // The end of the wait is exclusive, so at exactly kWaitMs after the third wrong
                // answer the check listens again.
                EXPECT_FALSE(check.waiting(s.at + kWaitMs));
            }
        }
    }
}

}  // namespace
}  // namespace wordlark::gate
