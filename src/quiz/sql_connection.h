#pragma once
// What a user of a database needs of it: the open SQLite connection, asked for at the time of use, so a
// database that is closed or opened again is never reached through a handle kept from before.
struct sqlite3;

namespace wordlark {

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // nullptr while closed.
    virtual sqlite3* connection() const = 0;
};

}  // namespace wordlark
