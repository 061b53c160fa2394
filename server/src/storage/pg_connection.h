#pragma once
// A PostgreSQL connection (libpq) that runs one statement at a time with bound values, in text or
// as raw bytes, and reconnects once when the server went away. Each statement text is prepared on the
// connection the first time it runs there, so later runs skip parsing and planning. Every failure
// throws StorageError. Not thread-safe: one caller at a time.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // and one that PostgreSQL undid to break a deadlock once more, so only statements that may run
    // twice belong here (all of the service's do). `binaryResult`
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
    // The name `sql` is prepared under on this connection, preparing it first when needed; empty when
    // that failed (the connection broke).
    std::string preparedName(const char* sql, int valueCount);

    std::string conninfo_;
    std::unique_ptr<PGconn, Finisher> connection_;
    std::unordered_map<std::string, std::string> prepared_;  // statement text -> name, on this connection
};

// Connections for callers on several threads: each call takes one of its own (a new one when none
// is free, up to `limit`; past it the caller waits for one to be given back). Thread-safe.
class PgConnectionPool {
public:
    // Opens the first connection; throws StorageError.
    PgConnectionPool(std::string conninfo, std::size_t limit);

    class Lease {
    public:
        Lease(PgConnectionPool& pool, std::unique_ptr<PgConnection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.giveBack(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgConnection* operator->() const { return connection_.get(); }
        PgConnection& operator*() const { return *connection_; }

    private:
        PgConnectionPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };
    Lease take();

private:
    void giveBack(std::unique_ptr<PgConnection> connection);

    std::string conninfo_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable givenBack_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

// An escaped field of COPY's text format.
std::string copyField(std::string_view text);
// A bytea value as a field of COPY's text format: "\\x0a1b..." (its backslash escaped).
std::string byteaHex(std::string_view bytes);

}  // namespace rankd
