#pragma once
// PostgreSQL and Redis started for one test in temporary folders, reached through Unix sockets in
// those folders (no ports to collide), and stopped with everything they wrote at the end.
//
// PostgreSQL refuses to run as root: when the tests run as root, initdb and the server run as the
// user "nobody", which gets the temporary folder. fsync is off unless asked for: these tests crash the
// service, never the database.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rankd::test {

class PostgresServer {
public:
    // Throws std::runtime_error when it does not come up. `durable`: fsync on, so that each commit
    // waits for the disk (and holds its row locks meanwhile) as in production.
    explicit PostgresServer(bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Stops the server (its connections end); start() brings it back with everything committed.
    void stop();
    void start();
    // A fresh database; returns its postgres:// URL.
    std::string createDatabase(const std::string& name);
    std::string url(const std::string& database) const;

private:
    TempDir dir_;
    std::string bin_;
    bool durable_ = false;
};

class RedisServer {
public:
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    std::string url() const { return "redis+unix://" + socket_; }
    const std::string& socketPath() const { return socket_; }
    // SIGKILL: Redis is gone, with everything it held.
    void kill();
    // A new, empty Redis on the same socket (after kill()).
    void start();
    // Runs one command (words as given) and returns the reply as text ("" for nil or an error).
    std::string command(const std::vector<std::string>& words) const;

private:
    TempDir dir_;
    std::string socket_;
    pid_t pid_ = -1;
};

// Why throwaway servers cannot run here (missing programs), or empty when they can.
std::string throwawayServersMissing();

}  // namespace rankd::test
