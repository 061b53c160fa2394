/*
 * Runs SQL through libpq and shares connections between threads. PgConnection::run() binds values,
 * gets a prepared name from preparedName() and executes it, with at most one retry after a lost
 * connection or a deadlock; execute() and copyIn() have no retry. PgConnectionPool::take() lends a
 * connection as a Lease, whose destructor hands it back through giveBack(). copyField() and
 * byteaHex() build the escaped fields that copyIn() expects in its rows.
 */
#include "storage/pg_connection.h"

#include <algorithm>
#include <charconv>

#include "common/request_log.h"
#include "storage/player_store.h"

namespace rankd {
namespace {
constexpr std::string_view kDeadlockDetected = "40P01";
}  // namespace

// The view points into the result's own memory, so it must not outlive this PgResult. A NULL reads
// as an empty string; only isNull() tells them apart.
std::string_view PgResult::text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

// The whole field must be a decimal number: "12a", an empty field or a NULL throws. It reads text,
// so it doesn't suit results fetched with binaryResult.
std::int64_t PgResult::integer(int row, int column) const {
    const std::string_view value = text(row, column);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        throw StorageError("not a number from the database");
    return number;
}

std::uint64_t PgResult::changed() const {
    // libpq gives an empty string for statements that have no row count, which counts as 0 here.
    const char* count = PQcmdTuples(result_.get());
    return count[0] == '\0' ? 0 : std::stoull(count);
}

PgConnection::PgConnection(std::string conninfo) : conninfo_(std::move(conninfo)) { connect(); }

void PgConnection::connect() {
    connection_.reset(PQconnectdb(conninfo_.c_str()));
    if (PQstatus(connection_.get()) != CONNECTION_OK) fail("cannot connect to PostgreSQL");
    // PostgreSQL's notices ("... already exists, skipping") go to the log as lines of their own,
    // not to stderr on their own.
    PQsetNoticeProcessor(
        connection_.get(),
        [](void*, const char* message) { writeLogLine(std::string("PostgreSQL: ") + message); }, nullptr);
}

void PgConnection::fail(std::string_view what) const {
    std::string message(what);
    if (connection_) {
        message += ": ";
        message += PQerrorMessage(connection_.get());
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    }
    throw StorageError(message);
}

// Binary values are passed as pointers into the caller's memory, which must stay valid until this
// returns.
PgResult PgConnection::run(const char* sql, const std::vector<PgValue>& values, bool binaryResult) {
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const PgValue& value : values) {
        data.push_back(value.bytes.data());
        lengths.push_back(static_cast<int>(value.bytes.size()));
        formats.push_back(value.binary ? 1 : 0);
    }
    // Text values must end in NUL for libpq: copy them into strings that do.
    std::vector<std::string> texts;
    // data keeps pointers into these strings. Without the reserve, growing the vector would move
    // them and leave earlier pointers dangling.
    texts.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].binary) data[i] = texts.emplace_back(values[i].bytes).c_str();
    }
    // Both retries need attempt 0, so a statement is executed at most twice, whatever mix of
    // failures occurs.
    for (int attempt = 0;; ++attempt) {
        // Looked up again on each pass, because a reset empties prepared_ and the statement must
        // be prepared anew in the new session.
        const std::string name = preparedName(sql, static_cast<int>(values.size()));
        if (!name.empty()) {
            PgResult result(PQexecPrepared(connection_.get(), name.c_str(), static_cast<int>(values.size()),
                                           data.data(), lengths.data(), formats.data(),
                                           binaryResult ? 1 : 0));
            const ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
            // PostgreSQL broke a deadlock by undoing this statement: it may run again.
            const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            if (attempt == 0 && state != nullptr && std::string_view(state) == kDeadlockDetected) continue;
        }
        // Reached with an empty name or after a failed execution. If the connection is still good,
        // or the reset doesn't restore it, this ends in fail().
        if (attempt == 0 && PQstatus(connection_.get()) == CONNECTION_BAD) {
            PQreset(connection_.get());
            prepared_.clear();  // a new session knows none of them
            if (PQstatus(connection_.get()) == CONNECTION_OK) continue;
        }
        fail("query");
    }
}

std::string PgConnection::preparedName(const char* sql, int valueCount) {
    const auto found = prepared_.find(sql);
    if (found != prepared_.end()) return found->second;
    // Names count up from "rankd_1". An entry is added only after a successful prepare and the map
    // is emptied only with the session, so a name is not used twice in one session.
    std::string name = "rankd_" + std::to_string(prepared_.size() + 1);
    PgResult result(PQprepare(connection_.get(), name.c_str(), sql, valueCount, nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        // The empty name lets run() reset the connection and try again; other errors, such as bad
        // SQL, throw at once.
        if (PQstatus(connection_.get()) == CONNECTION_BAD) return {};
        fail("prepare");
    }
    prepared_.emplace(sql, name);
    return name;
}

void PgConnection::execute(const char* sql) {
    PgResult result(PQexec(connection_.get(), sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("execute");
}

// Rows are sent as they are, so each must bring its own closing newline.
void PgConnection::copyIn(const char* sql, const std::vector<std::string>& rows) {
    {
        PgResult start(PQexec(connection_.get(), sql));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN) fail("copy");
    }
    for (const std::string& row : rows) {
        if (PQputCopyData(connection_.get(), row.data(), static_cast<int>(row.size())) != 1) fail("copy");
    }
    if (PQputCopyEnd(connection_.get(), nullptr) != 1) fail("copy");
    // Errors in the rows, such as a broken constraint, show up in this result. The results after
    // it are drained because libpq accepts no new command until PQgetResult() returns null.
    PgResult end(PQgetResult(connection_.get()));
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK) fail("copy");
    while (PGresult* rest = PQgetResult(connection_.get())) PQclear(rest);
}

PgConnectionPool::PgConnectionPool(std::string conninfo, std::size_t limit)
    : conninfo_(std::move(conninfo)), limit_(std::max<std::size_t>(1, limit)) {
    // Opening one connection now makes a wrong conninfo fail at construction instead of at the
    // first take().
    idle_.push_back(std::make_unique<PgConnection>(conninfo_));
    open_ = 1;
}

PgConnectionPool::Lease PgConnectionPool::take() {
    {
        std::unique_lock lock(mutex_);
        // open_ counts lent and idle connections together, so a caller waits only when none is
        // idle and the limit is reached.
        givenBack_.wait(lock, [this] { return !idle_.empty() || open_ < limit_; });
        if (!idle_.empty()) {
            std::unique_ptr<PgConnection> connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
        // The place is claimed under the lock but the connection opened outside it: other threads
        // can't exceed the limit meanwhile, nor do they wait for a slow connect.
        ++open_;
    }
    try {
        return Lease(*this, std::make_unique<PgConnection>(conninfo_));
    } catch (...) {
        // Gives the claimed place back and wakes a waiter, which could otherwise sleep on although
        // it may now open a connection.
        const std::lock_guard lock(mutex_);
        --open_;
        givenBack_.notify_one();
        throw;
    }
}

// open_ stays as it is, since the connection remains open while idle.
void PgConnectionPool::giveBack(std::unique_ptr<PgConnection> connection) {
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    givenBack_.notify_one();
}

// These four characters are the escape sign, the field separator and the line ends of the format.
// Doubling the backslash also keeps a text of "\N" from being read as NULL.
std::string copyField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string byteaHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "\\\\x";
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xF3 would be negative and index outside kDigits;
        // as unsigned it gives 15 and 3, so "f3".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

}  // namespace rankd
