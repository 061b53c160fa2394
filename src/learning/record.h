#pragma once
// A child's learning record: its own SQLite file in the child's documents folder, beside (never inside)
// the quiz database. Events come in through `report`, which only updates the words in memory and keeps
// the event; `save` writes every kept event and the words they changed in one short transaction. The app
// saves once a second, when the screen changes, when it is paused and when the record is closed, all on
// the event thread, so recording never waits for the disk inside a frame's work.
//
// A file that cannot be used (not a database, damaged, or with tables of another shape) is set aside
// under a new name and the record starts afresh with a console line; the game plays on either way. When
// the file cannot be written at all the record goes on in memory for the run.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "learning/events.h"
#include "learning/progress.h"
#include "learning/rules.h"

struct sqlite3;

namespace engine {
class Console;
class Files;
}  // namespace engine

namespace wordlark::learning {

inline constexpr const char* kRecordFile = "learning.sqlite";

class LearningRecord : public LearningEvents, public ProgressReader {
public:
    // `wallClockMs` gives wall-clock milliseconds since 1970 (tests move it by days); `dayOf` turns such
    // a time into the number of its local calendar day.
    LearningRecord(engine::Console& console, std::function<std::int64_t()> wallClockMs = {},
                   std::function<std::int64_t(std::int64_t)> dayOf = {});
    ~LearningRecord() override;
    LearningRecord(const LearningRecord&) = delete;
    LearningRecord& operator=(const LearningRecord&) = delete;

    // Opens (or creates) the record of `name` in the documents folder of `files` and reads it into memory.
    // Whatever was open before is saved and closed first. A damaged file is set aside and started afresh.
    void open(engine::Files& files, const std::string& name = kRecordFile);
    // Saves and closes; the words in memory are forgotten.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The full name of the file open now (empty when none).
    const std::string& path() const { return path_; }

    // LearningEvents
    void report(const LearningEvent& event) override;

    // Writes the kept events in one transaction; true when nothing was left to write.
    bool save();
    std::size_t unsaved() const { return pending_.size(); }

    // ProgressReader
    std::vector<WordProgress> words() const override;
    std::vector<DayActivity> lastDays(int days, std::int64_t nowMs) const override;
    std::vector<WordProgress> needsPractice(std::size_t most) const override;

    // The whole state the rules keep for a word (a default one for a word never met).
    WordState state(const WordId& id) const;
    std::int64_t now() const { return wallClockMs_(); }
    // Another clock (tests live through days in a moment); an empty function keeps the one in use.
    void useClock(std::function<std::int64_t()> wallClockMs,
                  std::function<std::int64_t(std::int64_t)> dayOf = {});
    std::int64_t dayOf(std::int64_t ms) const { return dayOf_(ms); }

    // A small value kept with the record (the sticker book's last look); empty when unset.
    std::string value(const std::string& key) const;
    void setValue(const std::string& key, const std::string& value);

    // Called inside a save after the rows are written and before the commit (tests stop a process there).
    std::function<void()> beforeCommit;

private:
    struct Pending {
        LearningEvent event;
        std::int64_t at;
    };
    using Key = std::pair<std::string, std::string>;

    bool openFile(const std::string& path, std::string* why);
    bool load(std::string* why);
    void setAsideAndStartAfresh(const std::string& why);
    void closeFile();
    bool writePending(std::string* why);

    engine::Console& console_;
    std::function<std::int64_t()> wallClockMs_;
    std::function<std::int64_t(std::int64_t)> dayOf_;
    engine::Files* files_ = nullptr;
    std::string name_, path_;
    sqlite3* db_ = nullptr;
    std::map<Key, WordState> words_;
    std::set<Key> changed_;
    std::vector<Pending> pending_;
    std::map<std::string, std::string> values_;
    std::set<std::string> changedValues_;
    std::map<std::int64_t, std::set<std::int64_t>> minutesByDay_;  // day -> minutes with an event
};

}  // namespace wordlark::learning
