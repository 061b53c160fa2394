#pragma once
// What the learning record tells the rest of the app: per word, per day, and what is due. Plain values,
// read by the review round, the sticker book and the parent area; the record itself fills them.
#include <cstdint>
#include <string>
#include <vector>

namespace wordlark::learning {

// A word is named by its category ("animals", "fruit", "food") and its English word, as in the lists.
struct WordId {
    std::string category;
    std::string word;
    bool operator==(const WordId&) const = default;
};

struct WordProgress {
    WordId id;
    bool learned = false;        // by the learned rule of the record
    std::int64_t learnedAt = 0;  // wall-clock milliseconds since 1970 when it became learned, 0 if not
    int box = 0;                 // review box: 0 never reviewed, higher is known longer
    std::int64_t dueAt = 0;      // wall-clock ms when it is next due, 0 if never seen
    int right = 0, wrong = 0, timeouts = 0, hints = 0, wrongKeys = 0, cardsSeen = 0;
    std::int64_t firstSeen = 0, lastSeen = 0;  // wall-clock ms, 0 if never seen
};

// One calendar day in the device's local time.
struct DayActivity {
    std::string day;  // "YYYY-MM-DD"
    int wordsLearned = 0;
    int minutesPlayed = 0;
};

// Read side of a child's learning record.
class ProgressReader {
public:
    virtual ~ProgressReader() = default;
    // Every word the child has met, in no particular order.
    virtual std::vector<WordProgress> words() const = 0;
    // The last `days` days up to and including today, oldest first, days with nothing included.
    virtual std::vector<DayActivity> lastDays(int days, std::int64_t nowMs) const = 0;
    // Words the child met but keeps missing, worst first, at most `most`.
    virtual std::vector<WordProgress> needsPractice(std::size_t most) const = 0;
};

}  // namespace wordlark::learning
