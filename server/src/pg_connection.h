#pragma once
// A PostgreSQL connection (libpq) that runs one statement at a time with bound values, in text or
// as raw bytes, and reconnects once when the server went away. Every failure throws StorageError.
// Not thread-safe: one caller at a time.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rankd {

class PgResult {
public:
    explicit PgResult(PGresult* result) : result_(result) {}
    int rows() const { return PQntuples(result_.get()); }
    std::string_view text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    // Rows changed by an INSERT, UPDATE or DELETE.
    std::uint64_t changed() const;
    PGresult* get() const { return result_.get(); }

private:
    struct Clearer {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clearer> result_;
};

// One bound value: text, or raw bytes (bytea).
struct PgValue {
    std::string_view bytes;
    bool binary = false;

    static PgValue text(std::string_view value) { return {value, false}; }
    static PgValue raw(std::string_view value) { return {value, true}; }
};

class PgConnection {
public:
    // `conninfo`: a "postgres://..." URL or key=value words, as libpq takes them.
    explicit PgConnection(std::string conninfo);

    // Runs one statement. A statement whose connection broke is run again once on a new connection,
    // so only statements that may run twice belong here (all of the service's do). `binaryResult`
    // asks for raw bytes in every column.
    PgResult run(const char* sql, const std::vector<PgValue>& values = {}, bool binaryResult = false);
    // Statements without values, several allowed (schema changes), on the current connection.
    void execute(const char* sql);
    // COPY ... FROM STDIN with the given text rows (tab-separated, escaped by the caller).
    void copyIn(const char* sql, const std::vector<std::string>& rows);

private:
    struct Finisher {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };
    void connect();
    [[noreturn]] void fail(std::string_view what) const;

    std::string conninfo_;
    std::unique_ptr<PGconn, Finisher> connection_;
};

// An escaped field of COPY's text format.
std::string copyField(std::string_view text);
// A bytea value as a field of COPY's text format: "\\x0a1b..." (its backslash escaped).
std::string byteaHex(std::string_view bytes);

}  // namespace rankd
