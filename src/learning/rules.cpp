/*
 * Turns learning events into a word's next state and chooses the words of a review round. Each
 * event stamps the seen times, changes counters and perhaps the box in its own case, and is
 * followed by one test for learned, so the clean spelling and the right days may come in either
 * order. Box and due time are set together in one helper, and the review choice later sorts by
 * them. Nothing is kept here between calls: the state, the time, the day and the random source
 * come from the caller.
 */
#include "learning/rules.h"

#include <algorithm>
#include <set>
#include <utility>

namespace wordlark::learning {

namespace {

void meet(WordProgress& p, std::int64_t nowMs) {
    // Zero stands for not seen yet, so the first time is written once and later events move only
    // lastSeen.
    if (p.firstSeen == 0) p.firstSeen = nowMs;
    p.lastSeen = nowMs;
}

// Into box `box`, due after its interval from now.
void putInBox(WordProgress& p, int box, std::int64_t nowMs) {
    // The clamp keeps the table index valid and makes the top box repeat: a right answer on a due
    // word in box 5 asks for 6, stays in 5 and is due 16 days on.
    p.box = std::clamp(box, 1, kTopBox);
    p.dueAt = nowMs + kIntervalDays[static_cast<size_t>(p.box)] * kDayMs;
}

void firstMeeting(WordProgress& p, std::int64_t nowMs) {
    if (p.box == 0) putInBox(p, 1, nowMs);
}

// A miss on a word the child has never been shown (no card, no right answer) leaves it new: the round
// shows no right picture after a miss, so nothing was met that a review could bring back.
void miss(WordState& s, std::int64_t nowMs) {
    if (s.progress.box > 0) putInBox(s.progress, 1, nowMs);
    // Forgetting the day as well lets a right answer later the same day start the count again at
    // 1.
    s.rightDays = 0;
    s.lastRightDay = -1;
}

}  // namespace

// Only the fruit category is spelled differently on the two sides; other names pass through both
// functions unchanged.
std::string categoryOf(const std::string& cate_type) { return cate_type == "fruits" ? "fruit" : cate_type; }
std::string cateTypeOf(const std::string& category) { return category == "fruit" ? "fruits" : category; }

WordState apply(WordState s, const LearningEvent& e, std::int64_t nowMs, std::int64_t day) {
    WordProgress& p = s.progress;
    if (p.id.word.empty()) p.id = e.word;
    meet(p, nowMs);
    switch (e.kind) {
        case EventKind::CardSeen:
            ++p.cardsSeen;
            s.hintsThisCard = 0;
            firstMeeting(p, nowMs);
            break;
        case EventKind::LettersHeard:
            s.lettersHeard += e.count;
            break;
        case EventKind::KeyRight:
            ++s.rightKeys;
            break;
        case EventKind::KeyWrong:
            ++p.wrongKeys;
            break;
        case EventKind::Hint:
            ++p.hints;
            ++s.hintsThisCard;
            break;
        case EventKind::SpellingDone:
            ++s.spellings;
            // The hint count must be read before it is cleared below, or a spelling helped by a
            // hint would count as clean.
            if (s.hintsThisCard == 0) ++s.cleanSpellings;
            s.hintsThisCard = 0;  // typing the word again on the same card is a new spelling
            firstMeeting(p, nowMs);
            break;
        case EventKind::QuizRight:
            ++p.right;
            s.totalMs += e.ms;
            // A word takes at most one step per answer. Box 2 answered right when due on day 10
            // goes to box 3, due on day 14; answered on day 9 it keeps both box and due time.
            if (p.box == 0) {
                putInBox(p, 1, nowMs);
            } else if (isDue(p, nowMs)) {
                putInBox(p, p.box + 1, nowMs);
            }
            // Several right answers on one day count once: right on days 10, 10 and 12 gives two
            // right days.
            if (day != s.lastRightDay) {
                ++s.rightDays;
                s.lastRightDay = day;
            }
            break;
        case EventKind::QuizWrong:
            ++p.wrong;
            s.totalMs += e.ms;
            miss(s, nowMs);
            break;
        case EventKind::QuizTimeout:
            ++p.timeouts;
            s.totalMs += e.ms;
            miss(s, nowMs);
            break;
    }
    // The flag is set once and isLearned honours it first, so a later miss, which zeroes
    // rightDays, changes neither it nor learnedAt.
    if (!p.learned && isLearned(s)) {
        p.learned = true;
        p.learnedAt = nowMs;
    }
    return s;
}

bool isLearned(const WordState& s) {
    return s.progress.learned || (s.cleanSpellings > 0 && s.rightDays >= kRightDaysToLearn);
}

bool isDue(const WordProgress& p, std::int64_t nowMs) { return p.box > 0 && p.dueAt <= nowMs; }

std::vector<WordId> pickReview(const std::vector<WordProgress>& met, const std::vector<WordId>& all,
                               std::int64_t nowMs, engine::Random& rng, std::size_t count) {
    std::vector<WordId> out;
    std::set<std::pair<std::string, std::string>> taken;
    // Every group below adds its words through this one gate, which holds both the size limit and
    // the rule against repeats.
    auto take = [&](const WordId& id) {
        if (out.size() >= count || !taken.insert({id.category, id.word}).second) return;
        out.push_back(id);
    };
    // These point into `met`, which must stay unchanged while they are used. A word seen only on a
    // card counts as due, not fresh, once its interval has passed, so the cap on new words does
    // not touch it.
    std::vector<const WordProgress*> due, fresh, later;
    for (const auto& p : met) {
        if (p.box == 0) continue;
        if (isDue(p, nowMs))
            due.push_back(&p);
        else
            (p.cardsSeen > 0 && p.right + p.wrong + p.timeouts == 0 ? fresh : later).push_back(&p);
    }
    auto byDue = [](const WordProgress* a, const WordProgress* b) {
        return a->dueAt != b->dueAt ? a->dueAt < b->dueAt : a->box < b->box;
    };
    std::stable_sort(due.begin(), due.end(), byDue);
    for (const auto* p : due) take(p->id);

    auto byFirstSeen = [](const WordProgress* a, const WordProgress* b) {
        return a->firstSeen < b->firstSeen;
    };
    std::stable_sort(fresh.begin(), fresh.end(), byFirstSeen);
    std::size_t newOnes = 0;
    for (const auto* p : fresh)
        if (newOnes < kNewPerRound && out.size() < count) {
            take(p->id);
            ++newOnes;
        }

    // All fresh words join, even those just taken, since the gate drops repeats. New words beyond
    // the cap can thus still fill a round before words never met do.
    for (const auto* p : fresh) later.push_back(p);
    std::stable_sort(later.begin(), later.end(), byDue);
    for (const auto* p : later) take(p->id);

    std::set<std::pair<std::string, std::string>> known;
    // Entries in box 0, such as a word missed before it was ever shown, stay out of `known` and
    // can still be drawn as unmet.
    for (const auto& p : met)
        if (p.box > 0) known.insert({p.id.category, p.id.word});
    std::vector<WordId> unmet;
    for (const auto& id : all)
        if (!known.count({id.category, id.word})) unmet.push_back(id);
    // Shuffles from the back: the draw is a 1-based position up to i, and the -1 makes it an
    // index. Fewer than two words need no draw.
    for (size_t i = unmet.size(); i >= 2; --i)
        std::swap(unmet[i - 1], unmet[static_cast<size_t>(rng.integer(1, static_cast<int>(i))) - 1]);
    for (const auto& id : unmet) take(id);
    return out;
}

}  // namespace wordlark::learning
