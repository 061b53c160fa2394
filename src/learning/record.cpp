/*
 * Keeps a child's learning record in memory and mirrors it in an SQLite file. Opening loads words,
 * values and played minutes into maps, and the read methods answer from those maps without
 * touching the database. Reporting an event updates the maps, queues the event and marks its word
 * as changed; a save writes the queued events, changed words and changed values in one transaction
 * and empties the queues only after the commit. A file that cannot be opened or loaded goes aside
 * and an empty one takes its place; if that fails too, the record runs on from memory.
 */
#include "learning/record.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/console.h"
#include "engine/ports/files.h"
#include "sql/statement.h"

namespace wordlark::learning {

namespace {

using sql::exec;
using sql::prepare;
using sql::Statement;
using sql::textColumn;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of a year, so January and February
    // belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, so yoe stays within
    // 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Month lengths from March on follow the 153 / 5 pattern: April 1 gives (153 * 1 + 2) / 5 = 31
    // and May 1 gives (153 * 2 + 2) / 5 = 61.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Numbers the day by the local calendar date, so it changes at local midnight. Two hours ahead of
// UTC, 82800000 ms (23:00 UTC on 1970-01-01) is already day 1.
std::int64_t localDay(std::int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    const std::tm* tm = std::localtime(&t);  // the event thread is the only caller
    // When the time cannot be broken down into a date, the day comes from plain division, with no
    // local offset.
    if (!tm) return ms / kDayMs;
    return daysFromCivil(tm->tm_year + 1900, static_cast<unsigned>(tm->tm_mon + 1),
                         static_cast<unsigned>(tm->tm_mday));
}

std::string dayName(std::int64_t day) {
    // Inverse of daysFromCivil.
    std::int64_t z = day + 719468;
    // A 400-year era always has 146097 days, and the adjustment for negative z again makes the
    // division round down.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. The last term matters on the
    // final day of an era: for 2000-02-29 doe is 146096, and (146096 - 100 + 4 - 1) / 365 is 399,
    // where leaving out the 1 would give 400 and a wrong year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Back from March-based to calendar years: January and February fall in the next one.
    y += m <= 2;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

// These names are what the events table stores, so reordering the enum does no harm to old rows,
// but renaming a string here would split old events from new ones. A new kind needs its own case,
// or it is stored as "?".
const char* kindName(EventKind k) {
    switch (k) {
        case EventKind::CardSeen:
            return "card_seen";
        case EventKind::LettersHeard:
            return "letters_heard";
        case EventKind::KeyRight:
            return "key_right";
        case EventKind::KeyWrong:
            return "key_wrong";
        case EventKind::Hint:
            return "hint";
        case EventKind::SpellingDone:
            return "spelling_done";
        case EventKind::QuizRight:
            return "quiz_right";
        case EventKind::QuizWrong:
            return "quiz_wrong";
        case EventKind::QuizTimeout:
            return "quiz_timeout";
    }
    return "?";
}

// Runs at every open. IF NOT EXISTS leaves existing tables as they are, so a column added here
// does not reach a file that already has the table.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS record_values (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, category TEXT NOT NULL,"
    " word TEXT NOT NULL, kind TEXT NOT NULL, ms INTEGER NOT NULL, count INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS words (category TEXT NOT NULL, word TEXT NOT NULL, box INTEGER NOT NULL,"
    " due_at INTEGER NOT NULL, learned INTEGER NOT NULL, learned_at INTEGER NOT NULL, right INTEGER NOT NULL,"
    " wrong INTEGER NOT NULL, timeouts INTEGER NOT NULL, hints INTEGER NOT NULL, wrong_keys INTEGER NOT NULL,"
    " right_keys INTEGER NOT NULL, cards_seen INTEGER NOT NULL, letters_heard INTEGER NOT NULL,"
    " spellings INTEGER NOT NULL, clean_spellings INTEGER NOT NULL, hints_this_card INTEGER NOT NULL,"
    " right_days INTEGER NOT NULL, last_right_day INTEGER NOT NULL, total_ms INTEGER NOT NULL,"
    " first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, PRIMARY KEY (category, word));";

// This order is shared by the reads in load and the binds in writePending. Columns are read from 0
// and parameters bound from 1, so box, the third name, is column 2 there and parameter 3 here.
// Change all of them together.
constexpr const char* kWordColumns =
    "category, word, box, due_at, learned, learned_at, right, wrong, timeouts, hints, wrong_keys, right_keys,"
    " cards_seen, letters_heard, spellings, clean_spellings, hints_this_card, right_days, last_right_day,"
    " total_ms, first_seen, last_seen";

}  // namespace

// Either function may be empty and is then replaced by the system clock or the local calendar. A
// dayOf passed in must count whole days from 1970-01-01, because lastDays steps through its
// results by one and hands them to dayName.
LearningRecord::LearningRecord(engine::Console& console, std::function<std::int64_t()> wallClockMs,
                               std::function<std::int64_t(std::int64_t)> dayOf)
    : console_(console), wallClockMs_(std::move(wallClockMs)), dayOf_(std::move(dayOf)) {
    if (!wallClockMs_)
        wallClockMs_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    if (!dayOf_) dayOf_ = localDay;
}

LearningRecord::~LearningRecord() { close(); }

// An empty argument keeps the function in use. Minutes already grouped by day are not regrouped,
// so a new dayOf affects only what is loaded or reported afterwards.
void LearningRecord::useClock(std::function<std::int64_t()> wallClockMs,
                              std::function<std::int64_t(std::int64_t)> dayOf) {
    if (wallClockMs) wallClockMs_ = std::move(wallClockMs);
    if (dayOf) dayOf_ = std::move(dayOf);
}

// Closing first saves and clears any record that was open. Only a pointer to files is kept, so it
// must outlive the record or the next close.
void LearningRecord::open(engine::Files& files, const std::string& name) {
    close();
    files_ = &files;
    name_ = name;
    path_ = files.path(name, engine::Folder::Documents);
    std::string why;
    if (openFile(path_, &why) && load(&why)) return;
    setAsideAndStartAfresh(why);
}

bool LearningRecord::openFile(const std::string& path, std::string* why) {
    closeFile();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        if (why) *why = db ? sqlite3_errmsg(db) : "cannot open";
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    // Another connection holding the lock delays a statement by up to about 200 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db_, 200);
    // A commit in WAL mode with synchronous NORMAL waits for no disk flush, and still survives the
    // program being killed at any point: a transaction is in the file whole or not at all.
    if (!exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", why) || !exec(db_, kSchema, why)) {
        closeFile();
        return false;
    }
    // quick_check answers with the single row "ok" for a sound file and with descriptions of the
    // problems otherwise.
    Statement check = prepare(db_, "PRAGMA quick_check", why);
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW || textColumn(check.get(), 0) != "ok") {
        if (why && check) *why = "the integrity check fails: " + textColumn(check.get(), 0);
        // The statement must be finalized before the close: sqlite3_close_v2 keeps the connection
        // alive while a statement remains, and the file would still be open when it is moved
        // aside.
        check.reset();
        closeFile();
        return false;
    }
    return true;
}

bool LearningRecord::load(std::string* why) {
    words_.clear();
    values_.clear();
    minutesByDay_.clear();
    Statement st = prepare(db_, (std::string("SELECT ") + kWordColumns + " FROM words").c_str(), why);
    if (!st) return false;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        WordState s;
        WordProgress& p = s.progress;
        sqlite3_stmt* r = st.get();
        p.id = {textColumn(r, 0), textColumn(r, 1)};
        p.box = sqlite3_column_int(r, 2);
        p.dueAt = sqlite3_column_int64(r, 3);
        p.learned = sqlite3_column_int(r, 4) != 0;
        p.learnedAt = sqlite3_column_int64(r, 5);
        p.right = sqlite3_column_int(r, 6);
        p.wrong = sqlite3_column_int(r, 7);
        p.timeouts = sqlite3_column_int(r, 8);
        p.hints = sqlite3_column_int(r, 9);
        p.wrongKeys = sqlite3_column_int(r, 10);
        s.rightKeys = sqlite3_column_int(r, 11);
        p.cardsSeen = sqlite3_column_int(r, 12);
        s.lettersHeard = sqlite3_column_int(r, 13);
        s.spellings = sqlite3_column_int(r, 14);
        s.cleanSpellings = sqlite3_column_int(r, 15);
        s.hintsThisCard = sqlite3_column_int(r, 16);
        s.rightDays = sqlite3_column_int(r, 17);
        s.lastRightDay = sqlite3_column_int64(r, 18);
        s.totalMs = sqlite3_column_int64(r, 19);
        p.firstSeen = sqlite3_column_int64(r, 20);
        p.lastSeen = sqlite3_column_int64(r, 21);
        words_[{p.id.category, p.id.word}] = s;
    }
    // The loop ends both at the last row and on an error; only SQLITE_DONE means that every row
    // was read.
    if (rc != SQLITE_DONE) {
        if (why) *why = sqlite3_errmsg(db_);
        return false;
    }
    Statement values = prepare(db_, "SELECT key, value FROM record_values", why);
    if (!values) return false;
    while ((rc = sqlite3_step(values.get())) == SQLITE_ROW)
        values_[textColumn(values.get(), 0)] = textColumn(values.get(), 1);
    if (rc != SQLITE_DONE) return false;
    // Played minutes have no table of their own and are rebuilt from event times. Events at 60000
    // and 119999 ms both give minute 1, so they count as one minute; multiplying by 60000 gives
    // back a time from which the day is found.
    Statement minutes = prepare(db_, "SELECT DISTINCT at / 60000 FROM events", why);
    if (!minutes) return false;
    while ((rc = sqlite3_step(minutes.get())) == SQLITE_ROW) {
        std::int64_t minute = sqlite3_column_int64(minutes.get(), 0);
        minutesByDay_[dayOf_(minute * 60000)].insert(minute);
    }
    if (rc != SQLITE_DONE) {
        if (why) *why = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// The damaged file (and its write-ahead log) goes aside under a new name; a new empty record takes its
// place. What is in memory stays, and is written into the new file with the next save.
void LearningRecord::setAsideAndStartAfresh(const std::string& why) {
    // The connection has to be closed before its file is moved.
    closeFile();
    if (!files_) return;
    const std::string suffix = ".damaged-" + std::to_string(static_cast<long long>(wallClockMs_() / 1000));
    std::string aside;
    if (files_->exists(name_, engine::Folder::Documents))
        aside = files_->setAside(name_, engine::Folder::Documents, suffix);
    // A log left behind under the old name could be taken by SQLite for the log of the new
    // database, so the side files move too, with the same suffix.
    for (const char* extra : {"-wal", "-shm"})
        if (files_->exists(name_ + extra, engine::Folder::Documents))
            files_->setAside(name_ + extra, engine::Folder::Documents, suffix);
    console_.line(name_ + " in the documents folder is not a usable learning record (" + why + "); " +
                  (aside.empty() ? std::string("nothing was moved aside") : "kept as " + aside) +
                  " and started afresh");
    std::string again;
    if (!openFile(path_, &again)) {
        console_.line("the learning record cannot be written (" + again +
                      "); it is kept in memory for this run");
        // With db_ null, report and the read methods go on working, while save returns false as
        // long as something waits to be written.
        return;
    }
    // The new file is empty, so every word and value is marked for the next save, not just the
    // recently changed ones. Of the events, only those still pending are written to it.
    for (const auto& [key, state] : words_) changed_.insert(key);
    for (const auto& [key, value] : values_) changedValues_.insert(key);
}

void LearningRecord::closeFile() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Saving comes first because it needs files_, name_ and the queues that are cleared below. With no
// database open, whatever is unsaved is dropped.
void LearningRecord::close() {
    if (db_) save();
    closeFile();
    files_ = nullptr;
    path_.clear();
    words_.clear();
    changed_.clear();
    pending_.clear();
    values_.clear();
    changedValues_.clear();
    minutesByDay_.clear();
}

// Changes memory only; nothing reaches the file until save. Events without a word or a category
// are ignored. The clock is read once, so the word's state, the queued event and the played minute
// agree on the time.
void LearningRecord::report(const LearningEvent& event) {
    if (event.word.word.empty() || event.word.category.empty()) return;
    const std::int64_t now = wallClockMs_();
    Key key{event.word.category, event.word.word};
    // A word met for the first time starts here from a default state.
    WordState& s = words_[key];
    s = apply(s, event, now, dayOf_(now));
    // Ten events for one word become ten rows in events but a single rewritten row in words.
    changed_.insert(key);
    pending_.push_back({event, now});
    minutesByDay_[dayOf_(now)].insert(now / 60000);
}

// Returns true when everything is written or nothing was waiting, even with no file open. On false
// the queues keep their contents for a later save.
bool LearningRecord::save() {
    if (pending_.empty() && changed_.empty() && changedValues_.empty()) return true;
    if (!db_) return false;
    std::string why;
    if (writePending(&why)) {
        pending_.clear();
        changed_.clear();
        changedValues_.clear();
        return true;
    }
    const int code = sqlite3_errcode(db_);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        setAsideAndStartAfresh(why);
        if (!db_ || !writePending(&why)) return false;
        pending_.clear();
        changed_.clear();
        changedValues_.clear();
        return true;
    }
    console_.line("the learning record could not be saved (" + why + "); it is tried again at the next save");
    return false;
}

bool LearningRecord::writePending(std::string* why) {
    // IMMEDIATE takes the write lock at once, so a busy database fails here, before any row is
    // written and with nothing to roll back.
    if (!exec(db_, "BEGIN IMMEDIATE", why)) return false;
    auto fail = [&] {
        // The message is read before the rollback, which would replace it with its own result.
        if (why && why->empty()) *why = sqlite3_errmsg(db_);
        exec(db_, "ROLLBACK", nullptr);
        return false;
    };
    // Events are only ever added, each under a new id, so writing the same queue twice would
    // duplicate them. That is why the caller empties it only after a successful commit.
    Statement ev = prepare(
        db_, "INSERT INTO events (at, category, word, kind, ms, count) VALUES (?1, ?2, ?3, ?4, ?5, ?6)", why);
    if (!ev) return fail();
    for (const Pending& p : pending_) {
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(ev.get());
        sqlite3_bind_int64(ev.get(), 1, p.at);
        sqlite3_bind_text(ev.get(), 2, p.event.word.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ev.get(), 3, p.event.word.word.c_str(), -1, SQLITE_TRANSIENT);
        // The kind names are string literals that live as long as the program, so SQLite need not
        // copy them as it does the other texts.
        sqlite3_bind_text(ev.get(), 4, kindName(p.event.kind), -1, SQLITE_STATIC);
        sqlite3_bind_int(ev.get(), 5, p.event.ms);
        sqlite3_bind_int(ev.get(), 6, p.event.count);
        if (sqlite3_step(ev.get()) != SQLITE_DONE) return fail();
    }
    // The primary key is category and word, so REPLACE swaps the whole row for the state in
    // memory; writing it again gives the same row.
    Statement w =
        prepare(db_,
                (std::string("INSERT OR REPLACE INTO words (") + kWordColumns +
                 ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
                 " ?18, ?19, ?20, ?21, ?22)")
                    .c_str(),
                why);
    if (!w) return fail();
    for (const Key& key : changed_) {
        auto it = words_.find(key);
        if (it == words_.end()) continue;
        const WordState& s = it->second;
        const WordProgress& p = s.progress;
        sqlite3_stmt* r = w.get();
        sqlite3_reset(r);
        sqlite3_bind_text(r, 1, key.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 2, key.second.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(r, 3, p.box);
        sqlite3_bind_int64(r, 4, p.dueAt);
        sqlite3_bind_int(r, 5, p.learned ? 1 : 0);
        sqlite3_bind_int64(r, 6, p.learnedAt);
        sqlite3_bind_int(r, 7, p.right);
        sqlite3_bind_int(r, 8, p.wrong);
        sqlite3_bind_int(r, 9, p.timeouts);
        sqlite3_bind_int(r, 10, p.hints);
        sqlite3_bind_int(r, 11, p.wrongKeys);
        sqlite3_bind_int(r, 12, s.rightKeys);
        sqlite3_bind_int(r, 13, p.cardsSeen);
        sqlite3_bind_int(r, 14, s.lettersHeard);
        sqlite3_bind_int(r, 15, s.spellings);
        sqlite3_bind_int(r, 16, s.cleanSpellings);
        sqlite3_bind_int(r, 17, s.hintsThisCard);
        sqlite3_bind_int(r, 18, s.rightDays);
        sqlite3_bind_int64(r, 19, s.lastRightDay);
        sqlite3_bind_int64(r, 20, s.totalMs);
        sqlite3_bind_int64(r, 21, p.firstSeen);
        sqlite3_bind_int64(r, 22, p.lastSeen);
        if (sqlite3_step(r) != SQLITE_DONE) return fail();
    }
    Statement v = prepare(db_, "INSERT OR REPLACE INTO record_values (key, value) VALUES (?1, ?2)", why);
    if (!v) return fail();
    for (const std::string& key : changedValues_) {
        sqlite3_reset(v.get());
        sqlite3_bind_text(v.get(), 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v.get(), 2, values_[key].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(v.get()) != SQLITE_DONE) return fail();
    }
    // Called, when set, with all rows written but the transaction still open.
    if (beforeCommit) beforeCommit();
    if (!exec(db_, "COMMIT", why)) return fail();
    if (files_) files_->persist(name_, engine::Folder::Documents);
    return true;
}

std::vector<WordProgress> LearningRecord::words() const {
    std::vector<WordProgress> out;
    out.reserve(words_.size());
    for (const auto& [key, s] : words_) out.push_back(s.progress);
    return out;
}

// Returns exactly `days` entries, quiet days included, or none when days is zero or negative.
std::vector<DayActivity> LearningRecord::lastDays(int days, std::int64_t nowMs) const {
    std::vector<DayActivity> out;
    if (days <= 0) return out;
    const std::int64_t today = dayOf_(nowMs);
    for (std::int64_t d = today - days + 1; d <= today; ++d) {
        DayActivity a;
        a.day = dayName(d);
        auto it = minutesByDay_.find(d);
        a.minutesPlayed = it == minutesByDay_.end() ? 0 : static_cast<int>(it->second.size());
        out.push_back(a);
    }
    for (const auto& [key, s] : words_) {
        if (!s.progress.learned) continue;
        std::int64_t d = dayOf_(s.progress.learnedAt);
        // With today = 100 and days = 7 the list covers days 94 to 100, so a word learned on day
        // 95 adds to index 1. Words learned outside the range are skipped, which keeps the index
        // in bounds.
        if (d > today - days && d <= today) ++out[static_cast<size_t>(d - (today - days + 1))].wordsLearned;
    }
    return out;
}

std::vector<WordProgress> LearningRecord::needsPractice(std::size_t most) const {
    std::vector<const WordState*> missing;
    for (const auto& [key, s] : words_) {
        const WordProgress& p = s.progress;
        if (p.wrong + p.timeouts + p.wrongKeys > 0) missing.push_back(&s);
    }
    // Worst first: a miss in the quiz counts as much as two wrong keys, and each right answer makes up for
    // one of them. A hint is help asked for, not a miss.
    auto badness = [](const WordState* s) {
        // Two wrong answers, one timeout, one wrong key and three right answers give 2 * 3 + 1 - 3
        // = 4.
        const WordProgress& p = s->progress;
        return 2 * (p.wrong + p.timeouts) + p.wrongKeys - p.right;
    };
    std::stable_sort(missing.begin(), missing.end(), [&](const WordState* a, const WordState* b) {
        int ba = badness(a), bb = badness(b);
        // Between equally bad words the one seen most recently comes first.
        return ba != bb ? ba > bb : a->progress.lastSeen > b->progress.lastSeen;
    });
    std::vector<WordProgress> out;
    for (const WordState* s : missing) {
        if (out.size() >= most) break;
        // A word whose right answers outweigh its misses is left out: one wrong and two right
        // answers give 0.
        if (badness(s) > 0) out.push_back(s->progress);
    }
    return out;
}

// Returns a copy, so changing it does not touch the record; an unknown word gives a default state.
WordState LearningRecord::state(const WordId& id) const {
    auto it = words_.find({id.category, id.word});
    return it == words_.end() ? WordState{} : it->second;
}

// An unknown key and a key stored with an empty text both give an empty string.
std::string LearningRecord::value(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

// Like report, this changes memory only and marks the key for the next save; an existing value is
// overwritten.
void LearningRecord::setValue(const std::string& key, const std::string& value) {
    values_[key] = value;
    changedValues_.insert(key);
}

}  // namespace wordlark::learning
