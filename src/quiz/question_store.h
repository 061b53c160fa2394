#pragma once
// The round's questions in table photo_query of the quiz database: one row per question, `num` 1 to 10,
// the four slot words `photo1`..`photo4` and the answer in `anwer`. Every value is a bound parameter.
#include <optional>
#include <string>
#include <vector>

#include "quiz/question.h"
#include "quiz/sql_connection.h"

namespace wordlark::quiz {

class QuestionStore {
public:
    // `db` is borrowed (the app's quiz database) and asked for its connection at every use; nullptr, or a
    // closed database, makes a store that cannot be used.
    explicit QuestionStore(const SqlConnection* db = nullptr) : db_(db) {}

    // True when the database is open and holds photo_query with the columns the round uses; otherwise
    // false with the reason in `why`.
    bool usable(std::string* why = nullptr) const;
    // Deletes every row and writes `questions`, all in one transaction: on failure nothing changes and
    // `error` says why.
    bool replaceAll(const std::vector<Question>& questions, std::string* error = nullptr);
    // The row whose `num` equals `num` as a number; nothing when there is none or it cannot be read.
    std::optional<Question> fetch(int num, std::string* error = nullptr) const;

private:
    sqlite3* connection() const { return db_ ? db_->connection() : nullptr; }
    const SqlConnection* db_;
};

}  // namespace wordlark::quiz
