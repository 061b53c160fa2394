#pragma once
// An open SQLite connection, closed when the holder goes or reopens.
#include <string>

#include "quiz/sql_connection.h"

namespace wordlark {

class Database : public SqlConnection {
public:
    Database() = default;
    ~Database() override { close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file (never creates one); false with `error` on failure.
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    sqlite3* connection() const override { return db_; }
    // True when the file is a readable SQLite database holding `table`.
    bool hasTable(const std::string& table) const;

private:
    sqlite3* db_ = nullptr;
};

}  // namespace wordlark
