// What the learning record buys and what it costs.
//
// 1. Simulated children play ten minutes a day for 14 days and are tested on day 21. One group spends its
//    quiz time in review rounds (the record's due words, a few new ones seen on cards, then the met words
//    due soonest, through the record's own rules);
//    the other spends the same time in category rounds only. Both see the same cards for the same time.
//    Printed: the words each group still knows on day 21, and the ratio.
// 2. The cost of recording on this machine: one report, and a once-a-second save, per event, into a real
//    file; and the longest save of a busy second, against a frame.
//
// The forgetting model (per child and word), after Ebbinghaus (1885) as fitted by Murre & Dros (2015,
// PLoS ONE 10(7): e0120644): the chance to recall a word t days after its last study or successful
// retrieval is R = exp(-t / S). S, the word's stability, starts at S0 after a card; a successful retrieval
// multiplies it by 1 + G (1 - R), so that a retrieval the child had to work for (a low R) strengthens the
// memory most and one of a word still fresh adds almost nothing: the spacing effect as modelled by
// Wozniak, Gorzelanczyk & Murakowski (1995, Acta Neurobiol. Exp. 55: 301-305) and measured in
// preschoolers by Fritz, Morris, Nolan & Singleton (2007, Q. J. Exp. Psychol. 60: 991-1004). A word not
// recalled is guessed among four pictures (right by chance one time in four, which teaches nothing). A
// wrong guess teaches nothing either and leaves the memory as it was: the round shows the sad face, takes
// a life and moves on to its next question without showing the right picture. The round's own rules hold:
// three wrong answers or the 31 seconds of its clock end it. Parameters, for children of four to six:
//   S0 = 1.0 day (a third of a new word's picture-word pairs recalled after a day in Fritz et al.),
//   G  = 3.0, a card seen again resets R to 1 but leaves S (restudy without retrieval adds little),
//   a right answer takes 2.5 s, a guess 4 s, the 500 ms pause after each, 4 s countdown, 6 s between rounds,
//   a card of n letters takes n + 1.8 s of letters, 3.3 s of lead-in, 1.5 s a letter to type, 6 s after.
// A day: four minutes of cards (the child taps pictures of its favourite category half of the time, the
// other two a quarter each, a picture of the page at random), then six minutes of quiz rounds (category
// rounds with the same preferences, or review rounds).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/random.h"
#include "engine/sdl/disk_files.h"
#include "learning/record.h"
#include "learning/rules.h"

namespace {

using namespace wordlark::learning;

constexpr double kS0 = 1.0, kGain = 3.0;
constexpr double kDaySeconds = 600, kCardSeconds = 240;
constexpr int kDays = 14, kTestDay = 21, kChildren = 400;
constexpr double kRightS = 2.5, kGuessS = 4.0, kPauseS = 0.5, kCountdownS = 4, kBetweenRoundsS = 6,
                 kRoundClockS = 31;
constexpr int kLives = 3;

struct Memory {
    bool studied = false;
    double stability = kS0;
    double lastDay = 0;
    double recall(double day) const { return studied ? std::exp(-(day - lastDay) / stability) : 0; }
};

std::vector<std::vector<std::string>> readLists(const std::string& assets) {
    std::vector<std::vector<std::string>> out;
    for (const char* f : {"animals.json", "fruit.json", "food.json"}) {
        std::ifstream in(assets + "/" + f);
        std::vector<std::string> words;
        for (const auto& item : nlohmann::json::parse(in)) {
            std::string w = item.value("en", "");
            for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            words.push_back(w);
        }
        out.push_back(words);
    }
    return out;
}

const char* kCategories[] = {"animals", "fruit", "food"};

struct Child {
    std::mt19937 rng;
    std::mt19937 cards;  // the cards' own draws, so that both groups see the same cards
    engine::Random pick;
    std::map<std::pair<int, int>, Memory> memory;     // (category, index)
    std::map<std::pair<int, int>, WordState> record;  // what the app's record would hold
    std::array<double, 3> preference;

    double u() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    double u(std::mt19937& from) { return std::uniform_real_distribution<double>(0, 1)(from); }
    int category() { return category(rng); }
    int category(std::mt19937& from) {
        double x = u(from);
        return x < preference[0] ? 0 : x < preference[0] + preference[1] ? 1 : 2;
    }
};

// What the children of one group did, summed over the children: per day the questions asked by what the
// record knew of their word when the round was drawn, and the right answers among them; on day 21 the
// words retained by how many days their card was seen.
enum Kind { kDue, kMetNotDue, kNeverMet, kKinds };
const char* kKindNames[] = {"due", "met, not due", "never met"};
constexpr int kCardDayGroups = 4;  // cards seen on 0, 1, 2, 3 or more days
struct Stats {
    std::array<std::array<double, kKinds>, kDays> asked{}, right{};
    std::array<double, kCardDayGroups> words{}, retained{};
    double rounds = 0, roundsEndedByLives = 0;
};

Kind kindOf(const Child& c, int cat, int i, std::int64_t nowMs) {
    auto it = c.record.find({cat, i});
    if (it == c.record.end() || it->second.progress.box == 0) return kNeverMet;
    return isDue(it->second.progress, nowMs) ? kDue : kMetNotDue;
}

double cardSeconds(const std::string& w) { return static_cast<double>(w.size()) * 2.5 + 1.8 + 3.3 + 6; }

void report(Child& c, int cat, int i, const std::string& w, EventKind kind, double day) {
    const std::int64_t ms = static_cast<std::int64_t>(day * static_cast<double>(kDayMs));
    WordState& s = c.record[{cat, i}];
    s = apply(s, {kind, {kCategories[cat], w}, 0, 0}, ms, static_cast<std::int64_t>(std::floor(day)));
}

// One question on word (cat, i) at `day` with `secondsLeft` on the round's clock: the seconds it took
// and whether the right picture was chosen. A wrong picture costs a life and the round moves on to its
// next question: the right picture is not shown, so the child learns nothing from it. When the clock runs
// out before the answer the round ends there, and nothing is learned either.
struct Answer {
    double seconds;
    bool right, timedOut;
};
Answer ask(Child& c, int cat, int i, const std::string& w, double day, double secondsLeft) {
    Memory& m = c.memory[{cat, i}];
    const double r = m.recall(day);
    const bool recalled = c.u() < r;
    const bool lucky = !recalled && c.u() < 0.25;
    const double answerS = recalled ? kRightS : kGuessS;
    if (answerS > secondsLeft) {
        report(c, cat, i, w, EventKind::QuizTimeout, day);
        return {secondsLeft, false, true};
    }
    if (recalled) {
        m.stability *= 1 + kGain * (1 - r);
        m.lastDay = day;
    }
    report(c, cat, i, w, recalled || lucky ? EventKind::QuizRight : EventKind::QuizWrong, day);
    return {answerS + kPauseS, recalled || lucky, false};
}

double play(const std::vector<std::vector<std::string>>& lists, bool review, unsigned seed, Stats& stats) {
    Child c;
    c.rng.seed(seed);
    c.cards.seed(seed + 7919);
    c.pick.seed(seed);
    const int favourite = static_cast<int>(seed % 3);
    c.preference = {0.25, 0.25, 0.25};
    c.preference[static_cast<size_t>(favourite)] = 0.5;
    std::vector<WordId> all;
    for (int k = 0; k < 3; ++k)
        for (const auto& w : lists[static_cast<size_t>(k)]) all.push_back({kCategories[k], w});
    auto indexOf = [&](const WordId& id, int& cat) {
        for (cat = 0; cat < 3; ++cat)
            if (id.category == kCategories[cat]) break;
        const auto& l = lists[static_cast<size_t>(cat)];
        return static_cast<int>(std::find(l.begin(), l.end(), id.word) - l.begin());
    };
    std::map<std::pair<int, int>, std::set<int>> cardDays;
    for (int d = 0; d < kDays; ++d) {
        double t = 0;
        auto dayAt = [&] { return d + 0.4 + t / 86400.0; };
        auto nowMs = [&] { return static_cast<std::int64_t>(dayAt() * static_cast<double>(kDayMs)); };
        while (t < kCardSeconds) {
            const int cat = c.category(c.cards);
            const auto& l = lists[static_cast<size_t>(cat)];
            const int i = static_cast<int>(c.u(c.cards) * static_cast<double>(l.size()));
            Memory& m = c.memory[{cat, i}];
            if (!m.studied) m = Memory{true, kS0, dayAt()};
            m.lastDay = dayAt();
            cardDays[{cat, i}].insert(d);
            report(c, cat, i, l[static_cast<size_t>(i)], EventKind::CardSeen, dayAt());
            report(c, cat, i, l[static_cast<size_t>(i)], EventKind::SpellingDone, dayAt());
            t += cardSeconds(l[static_cast<size_t>(i)]);
        }
        while (t < kDaySeconds) {
            std::vector<std::pair<int, int>> questions;
            if (review) {
                std::vector<WordProgress> met;
                for (const auto& [key, s] : c.record) met.push_back(s.progress);
                for (const auto& id : pickReview(met, all, nowMs(), c.pick, 10)) {
                    int cat = 0;
                    int i = indexOf(id, cat);
                    questions.push_back({cat, i});
                }
            } else {
                const int cat = c.category();
                std::vector<int> order(lists[static_cast<size_t>(cat)].size());
                for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
                std::shuffle(order.begin(), order.end(), c.rng);
                for (int k = 0; k < 10; ++k) questions.push_back({cat, order[static_cast<size_t>(k)]});
            }
            std::vector<Kind> kinds;
            for (const auto& [cat, i] : questions) kinds.push_back(kindOf(c, cat, i, nowMs()));
            t += kCountdownS;
            double clock = 0;
            int lives = kLives;
            ++stats.rounds;
            for (size_t q = 0; q < questions.size(); ++q) {
                if (clock >= kRoundClockS || t >= kDaySeconds) break;
                const auto [cat, i] = questions[q];
                const Answer a = ask(c, cat, i, lists[static_cast<size_t>(cat)][static_cast<size_t>(i)],
                                     dayAt(), kRoundClockS - clock);
                stats.asked[static_cast<size_t>(d)][kinds[q]] += 1;
                if (a.right) stats.right[static_cast<size_t>(d)][kinds[q]] += 1;
                clock += a.seconds;
                t += a.seconds;
                if (a.timedOut) break;
                if (!a.right && --lives == 0) {
                    ++stats.roundsEndedByLives;
                    break;
                }
            }
            t += kBetweenRoundsS;
        }
    }
    auto group = [&](const std::pair<int, int>& key) {
        auto it = cardDays.find(key);
        return std::min<size_t>(it == cardDays.end() ? 0 : it->second.size(), kCardDayGroups - 1);
    };
    double known = 0;
    for (const auto& [key, m] : c.memory) {
        const double r = m.recall(kTestDay);
        known += r;
        stats.retained[group(key)] += r;
    }
    for (const auto& w : all) {
        int cat = 0;
        const int i = indexOf(w, cat);
        stats.words[group({cat, i})] += 1;
    }
    return known;
}

void printStats(const Stats& review, const Stats& category) {
    std::printf(
        "learning-days: questions a child was asked a day (right answers), by what the record knew\n");
    std::printf("  day | review: %-14s %-14s %-14s | category: %-14s %-14s %-14s\n", kKindNames[0],
                kKindNames[1], kKindNames[2], kKindNames[0], kKindNames[1], kKindNames[2]);
    for (int d = 0; d < kDays; ++d) {
        std::printf("  %3d |        ", d + 1);
        for (const Stats* s : {&review, &category}) {
            for (int k = 0; k < kKinds; ++k) {
                char cell[32];
                std::snprintf(cell, sizeof cell, "%.1f (%.1f)",
                              s->asked[static_cast<size_t>(d)][k] / kChildren,
                              s->right[static_cast<size_t>(d)][k] / kChildren);
                std::printf(" %-14s", cell);
            }
            if (s == &review) std::printf(" |          ");
        }
        std::printf("\n");
    }
    std::printf("learning-groups: words retained on day %d by the days their card was seen\n", kTestDay);
    for (int g = 0; g < kCardDayGroups; ++g)
        std::printf("  cards on %d%s days: %.1f words, retained review %.1f, category rounds only %.1f\n", g,
                    g == kCardDayGroups - 1 ? " or more" : "",
                    review.words[static_cast<size_t>(g)] / kChildren,
                    review.retained[static_cast<size_t>(g)] / kChildren,
                    category.retained[static_cast<size_t>(g)] / kChildren);
    std::printf("learning-rounds: a day review %.1f (%.1f ended by the third miss), category %.1f (%.1f)\n",
                review.rounds / kChildren / kDays, review.roundsEndedByLives / kChildren / kDays,
                category.rounds / kChildren / kDays, category.roundsEndedByLives / kChildren / kDays);
}

// The record's cost on the disk of this machine.
void measureRecording(const std::string& dir) {
    engine::Console console;
    engine::DiskFiles files(dir, dir, dir);
    std::filesystem::remove(dir + "/" + kRecordFile);
    LearningRecord record(console);
    record.open(files);
    constexpr int kSeconds = 200, kEventsPerSecond = 20;
    double total = 0, worstSave = 0;
    for (int s = 0; s < kSeconds; ++s) {
        auto a = std::chrono::steady_clock::now();
        for (int e = 0; e < kEventsPerSecond; ++e)
            record.report(
                {static_cast<EventKind>(e % 9), {"animals", "w" + std::to_string((s * 7 + e) % 40)}, 900, 3});
        auto b = std::chrono::steady_clock::now();
        record.save();
        auto c = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::micro>(c - a).count();
        worstSave = std::max(worstSave, std::chrono::duration<double, std::milli>(c - b).count());
    }
    const double perEvent = total / (kSeconds * kEventsPerSecond);
    std::printf(
        "learning-cost: %.1f us per event (report and its share of the save), longest save of %d events %.2f "
        "ms\n",
        perEvent, kEventsPerSecond, worstSave);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = std::string(WORDLARK_SOURCE_DIR) + "/assets";
    const std::string dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    auto lists = readLists(assets);
    double withReview = 0, categoryOnly = 0;
    Stats reviewStats, categoryStats;
    for (int k = 0; k < kChildren; ++k) {
        withReview += play(lists, true, static_cast<unsigned>(1000 + k), reviewStats);
        categoryOnly += play(lists, false, static_cast<unsigned>(1000 + k), categoryStats);
    }
    withReview /= kChildren;
    categoryOnly /= kChildren;
    std::printf("learning-sim: %d children, 10 min a day for %d days, tested on day %d (S0 %.1f d, G %.1f)\n",
                kChildren, kDays, kTestDay, kS0, kGain);
    std::printf("learning: retained review %.1f words, category rounds only %.1f words, ratio %.2f\n",
                withReview, categoryOnly, categoryOnly > 0 ? withReview / categoryOnly : 0);
    printStats(reviewStats, categoryStats);
    measureRecording(dir);
    return 0;
}
