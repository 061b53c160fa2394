// The learning record's file: what a reopened record holds, a process killed in the middle of a save,
// and a damaged file set aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/console.h"
#include "engine/sdl/disk_files.h"
#include "learning/record.h"
#include "support/harness.h"

namespace wordlark::learning {
namespace {

using testing::TempDir;

// Milliseconds. The tests' clock starts here and stands still until a test moves it.
constexpr std::int64_t kStart = 1700000000000LL;

// Gives each test its own folder and a clock it moves by hand. Opening a record again on the same
// folder plays the part of starting the app again.
class Record : public ::testing::Test {
protected:
    Record() : files_(dir_.path(), dir_.path(), dir_.path()) {}

    std::unique_ptr<LearningRecord> openRecord() {
        // The record asks for the time through now_, so a test can move the clock while the record
        // is open. Days are plain multiples of kDayMs, which keeps the machine's time zone out of
        // the results.
        auto r = std::make_unique<LearningRecord>(
            console_, [this] { return now_; }, [](std::int64_t ms) { return ms / kDayMs; });
        // The outcome is not checked here, because one test needs a record that fails to open;
        // callers ask isOpen().
        r->open(files_);
        return r;
    }
    std::string file() const { return dir_.path() + "/" + kRecordFile; }
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
    // Rows of the events table as the file holds them.
    int eventRows() {
        // A second, read-only connection sees just what has been committed. If the table cannot be
        // read n stays -1, which no expected count equals.
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    // Declared before files_, which is built from its path.
    TempDir dir_;
    engine::DiskFiles files_;
    engine::Console console_;
    std::int64_t now_ = kStart;
};

const WordId kDog{"animals", "dog"}, kApple{"fruit", "apple"};

TEST_F(Record, WhatWasSavedIsThereAfterReopening) {
    {
        auto r = openRecord();
        ASSERT_TRUE(r->isOpen());
        r->report({EventKind::CardSeen, kDog});
        r->report({EventKind::Hint, kDog});
        r->report({EventKind::SpellingDone, kDog});
        r->report({EventKind::QuizRight, kApple, 2300});
        r->setValue("sticker_book_seen_at", "42");
        // The four reports count as unsaved; the setValue call does not add to them.
        EXPECT_EQ(r->unsaved(), 4u);
        EXPECT_TRUE(r->save());
        EXPECT_EQ(r->unsaved(), 0u);
        now_ += kDayMs;
        r->report({EventKind::QuizWrong, kApple, 4100});
        // Not saved by hand: closing saves.
    }
    auto r = openRecord();
    const WordState dog = r->state(kDog), apple = r->state(kApple);
    EXPECT_EQ(dog.progress.cardsSeen, 1);
    EXPECT_EQ(dog.progress.hints, 1);
    EXPECT_EQ(dog.spellings, 1);
    // The hint came before the spelling on that card, so the spelling counts but is not a clean
    // one.
    EXPECT_EQ(dog.cleanSpellings, 0);
    EXPECT_EQ(dog.progress.box, 1);
    EXPECT_EQ(dog.progress.dueAt, kStart + kDayMs);
    EXPECT_EQ(apple.progress.right, 1);
    EXPECT_EQ(apple.progress.wrong, 1);
    // Answer times add up whether right or wrong: 2300 + 4100.
    EXPECT_EQ(apple.totalMs, 6400);
    EXPECT_EQ(apple.progress.firstSeen, kStart);
    EXPECT_EQ(apple.progress.lastSeen, kStart + kDayMs);
    EXPECT_EQ(r->words().size(), 2u);
    EXPECT_EQ(r->value("sticker_book_seen_at"), "42");
    // Four events from the save by hand and the fifth from closing.
    EXPECT_EQ(eventRows(), 5);
    // Two days with play, a minute each; nothing learned yet.
    auto days = r->lastDays(3, now_);
    ASSERT_EQ(days.size(), 3u);
    // The list runs from the oldest day to today, so the first entry is the day before kStart,
    // when nothing was played.
    EXPECT_EQ(days[0].minutesPlayed, 0);
    EXPECT_EQ(days[1].minutesPlayed, 1);
    EXPECT_EQ(days[2].minutesPlayed, 1);
    EXPECT_EQ(days[2].day, "2023-11-15");
    auto practice = r->needsPractice(5);
    ASSERT_EQ(practice.size(), 1u) << "a hint is no miss; a right answer makes up for half a miss";
    EXPECT_EQ(practice[0].id, kApple);
}

TEST_F(Record, AKillInTheMiddleOfASaveLosesOnlyThatSave) {
    {
        auto r = openRecord();
        r->report({EventKind::CardSeen, kDog});
        ASSERT_TRUE(r->save());
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The record above is closed by the end of its block before the fork, as an SQLite connection
    // must not be carried into a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes a big save and stops just before its commit, until it is killed.
        auto r = openRecord();
        for (int i = 0; i < 500; ++i) r->report({EventKind::KeyRight, {"food", "w" + std::to_string(i)}});
        r->beforeCommit = [&] {
            char c = 1;
            (void)!write(ready[1], &c, 1);
            // pause() returns after a handled signal, so the loop keeps the child stopped with its
            // transaction still open.
            for (;;) pause();
        };
        r->save();
        // Reached just when the hook did not hold the save. _exit leaves without running
        // destructors or the rest of the test program in the child.
        _exit(3);
    }
    // The parent gives up its copy of the write end; otherwise the read below would block for
    // good, and not return 0, if the child died before writing.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child reached the middle of its save";
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto r = openRecord();
    EXPECT_TRUE(asideFiles().empty()) << "the file is not damaged";
    EXPECT_EQ(r->words().size(), 1u) << "the unfinished save left nothing";
    EXPECT_EQ(r->state(kDog).progress.cardsSeen, 1);
    r->report({EventKind::QuizRight, kDog, 900});
    EXPECT_TRUE(r->save()) << "and the record goes on";
    // The card from before the kill and the quiz answer just saved, with none of the 500 from the
    // child.
    EXPECT_EQ(eventRows(), 2);
}

TEST_F(Record, ADamagedFileIsSetAsideAndStartedAfresh) {
    {
        std::ofstream out(file(), std::ios::binary);
        // Starts like a real database file, so the damage shows when the contents are read, not
        // from the name or a missing file.
        out << "SQLite format 3" << std::string(200, '\x7f') << "scribbled over by something else";
    }
    auto r = openRecord();
    ASSERT_TRUE(r->isOpen());
    EXPECT_TRUE(r->words().empty());
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(dir_.path() + "/" + aside[0]), 15u + 200 + 32) << "kept as it was";
    bool said = false;
    for (const auto& line : console_.lines())
        said = said ||
               (line.find("learning.sqlite in the documents folder is not a usable learning record") == 0 &&
                line.find(aside[0] + " and") != std::string::npos &&
                line.find("started afresh") != std::string::npos);
    EXPECT_TRUE(said) << "one console line says what happened: " << console_.lines().back();
    r->report({EventKind::CardSeen, kDog});
    EXPECT_TRUE(r->save());
    // Closes the record first, so the next line reads what the new file holds and not what was in
    // memory.
    r.reset();
    EXPECT_EQ(openRecord()->state(kDog).progress.cardsSeen, 1);
}

// This file is a sound SQLite database, but its words table lacks the columns the record needs, so
// being readable is not enough to be kept.
TEST_F(Record, ATableOfAnotherShapeIsSetAsideToo) {
    {
        sqlite3* db = nullptr;
        sqlite3_open(file().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE words (category TEXT, word TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto r = openRecord();
    EXPECT_TRUE(r->isOpen());
    EXPECT_EQ(asideFiles().size(), 1u);
    r->report({EventKind::CardSeen, kDog});
    EXPECT_TRUE(r->save());
}

TEST_F(Record, AFolderThatCannotBeWrittenKeepsTheRecordInMemory) {
    // SQLite cannot open a folder as a database, so opening fails here whatever rights the user
    // running the tests has.
    std::filesystem::create_directories(file());  // a folder where the file should be
    auto r = openRecord();
    EXPECT_FALSE(r->isOpen());
    r->report({EventKind::CardSeen, kDog});
    EXPECT_EQ(r->state(kDog).progress.cardsSeen, 1);
    EXPECT_FALSE(r->save());
    EXPECT_TRUE(
        console_.contains("the learning record cannot be written (unable to open database file); it is "
                          "kept in memory for this run"))
        << console_.lines().back();
}

}  // namespace
}  // namespace wordlark::learning
