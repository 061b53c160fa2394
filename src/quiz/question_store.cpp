/*
 * Stores the questions of the current round in a SQLite table, replacing the whole set in one go
 * and reading back one question by number. The connection is asked for afresh in each call, so a
 * database closed in between is noticed. Writing runs inside a Transaction, whose destructor
 * undoes everything on an early return.
 */
#include "quiz/question_store.h"

#include <sqlite3.h>

#include <memory>

#include "sql/statement.h"

namespace wordlark::quiz {

namespace {

using sql::exec;
using sql::prepare;
using sql::Statement;
using sql::textColumn;

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db, std::string* error) : db_(db) {
        // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
        // halfway through the rows.
        open_ = exec(db_, "BEGIN IMMEDIATE", error);
    }
    ~Transaction() {
        if (open_) exec(db_, "ROLLBACK", nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool open() const { return open_; }
    bool commit(std::string* error) {
        // If COMMIT fails, open_ stays true and the destructor still rolls back.
        if (!open_ || !exec(db_, "COMMIT", error)) return false;
        open_ = false;
        return true;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

constexpr const char* kSelectColumns = "SELECT num, photo1, photo2, photo3, photo4, anwer FROM photo_query";

}  // namespace

bool QuestionStore::usable(std::string* why) const {
    sqlite3* const db = connection();
    if (!db) {
        if (why) *why = "the quiz database is not open";
        return false;
    }
    std::string error;
    // Preparing a statement over every column checks that the table and its columns exist.
    if (!prepare(db, (std::string(kSelectColumns) + " LIMIT 0").c_str(), &error)) {
        if (why) *why = error;
        return false;
    }
    return true;
}

bool QuestionStore::replaceAll(const std::vector<Question>& questions, std::string* error) {
    sqlite3* const db = connection();
    // Also covers a null connection, so db can be used below without another test.
    if (!usable(error)) return false;
    Transaction tx(db, error);
    if (!tx.open()) return false;
    if (!exec(db, "DELETE FROM photo_query", error)) return false;
    // Declared after tx and so destroyed before it: the statement is gone by the time a rollback
    // runs.
    Statement insert = prepare(db,
                               "INSERT INTO photo_query (num, photo1, photo2, photo3, photo4, anwer) VALUES "
                               "(?1, ?2, ?3, ?4, ?5, ?6)",
                               error);
    if (!insert) return false;
    for (const Question& q : questions) {
        // A statement that has been stepped must be reset before it accepts new bindings; on the
        // first pass this does nothing.
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        sqlite3_bind_int(insert.get(), 1, q.num);
        // Slots 0 to 3 fill parameters 2 to 5, between the number and the answer.
        for (int s = 0; s < kPicturesPerQuestion; ++s)
            sqlite3_bind_text(insert.get(), 2 + s, q.words[static_cast<size_t>(s)].c_str(), -1,
                              SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 6, q.answer.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            if (error) *error = sqlite3_errmsg(db);
            return false;
        }
    }
    return tx.commit(error);
}

std::optional<Question> QuestionStore::fetch(int num, std::string* error) const {
    sqlite3* const db = connection();
    if (!db) {
        if (error) *error = "the quiz database is not open";
        return std::nullopt;
    }
    // The cast makes the comparison numeric even if num is stored as text, so "3" matches 3.
    Statement st = prepare(
        db, (std::string(kSelectColumns) + " WHERE CAST(num AS INTEGER) = ?1 LIMIT 1").c_str(), error);
    if (!st) return std::nullopt;
    sqlite3_bind_int(st.get(), 1, num);
    // A missing row ends as SQLITE_DONE, which is no SQLite error and so gets its own message.
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        if (error)
            *error = rc == SQLITE_DONE ? "no question number " + std::to_string(num)
                                       : std::string(sqlite3_errmsg(db));
        return std::nullopt;
    }
    Question q;
    q.num = sqlite3_column_int(st.get(), 0);
    // Result columns count from 0, parameters from 1: the words are columns 1 to 4 here.
    for (int s = 0; s < kPicturesPerQuestion; ++s)
        q.words[static_cast<size_t>(s)] = textColumn(st.get(), 1 + s);
    q.answer = textColumn(st.get(), 5);
    return q;
}

}  // namespace wordlark::quiz
