/*
 * Runs private PostgreSQL and Redis servers for tests, each with its socket, logs and data in a
 * temporary folder of its own. PostgreSQL is driven by commands that finish, initdb once and then
 * pg_ctl, so its class holds no process id and the data stays in place between stop() and start().
 * Redis is a direct child process, so its class keeps the pid and must both kill and reap it.
 * Failures to start are thrown as runtime_error, while results of stopping are ignored.
 */
#include "support/throwaway_servers.h"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace rankd::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPostgresUser = "rankd";
constexpr const char* kRunAs = "nobody";

// Looks for a version folder that contains initdb and keeps the path that sorts last as text, so
// 16 wins over 15. With the error_code overload a missing parent folder gives an empty loop and
// thus an empty result, not an exception.
std::string postgresBin() {
    std::string best;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const auto initdb = entry.path() / "bin" / "initdb";
        if (fs::exists(initdb) && initdb.string() > best) best = (entry.path() / "bin").string();
    }
    return best;
}

std::string redisBin() {
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"}) {
        if (fs::exists(path)) return path;
    }
    return "";
}

// Runs `args` to completion (through runuser as kRunAs when we are root); its output goes to `log`.
int runAsServerUser(std::vector<std::string> args, const fs::path& log) {
    // PostgreSQL refuses to run as root. The prefix goes in before argv is built, since inserting
    // moves the strings that argv points into. posix_spawn does not search PATH, hence the full
    // path.
    if (::geteuid() == 0) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", kRunAs, "--"});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // The order matters: stdout is opened on the log first, then stderr is made a copy of it.
    // O_APPEND lets successive commands share one log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait; trying again avoids leaving the child unreaped and reading
    // a status that was never filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A command ended by a signal has no exit code and gives -1, the same as one that could not be
    // spawned.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// When we are root the temporary folder belongs to root, and initdb running as the other user
// could not create its data folder there. Otherwise both users are the same and nothing is needed.
void handToServerUser(const fs::path& folder) {
    if (::geteuid() != 0) return;
    const passwd* user = ::getpwnam(kRunAs);
    if (user == nullptr || ::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot hand the folder to user nobody");
    }
}

}  // namespace

// Names the first server that is not installed, or returns an empty string when both are found.
// The constructors use the same text for their exceptions.
std::string throwawayServersMissing() {
    if (postgresBin().empty()) return "PostgreSQL is not installed (Debian: postgresql)";
    if (redisBin().empty()) return "Redis is not installed (Debian: redis-server)";
    return "";
}

PostgresServer::PostgresServer(bool durable) : bin_(postgresBin()), durable_(durable) {
    if (bin_.empty()) throw std::runtime_error(throwawayServersMissing());
    // This must come before initdb, which writes into the folder. initdb runs only here, so a
    // later start() finds the existing databases.
    handToServerUser(dir_.path());
    const fs::path log = dir_.path() / "postgres.log";
    const std::string data = (dir_.path() / "data").string();
    if (runAsServerUser(
            {bin_ + "/initdb", "-D", data, "-U", kPostgresUser, "--auth=trust", "-E", "UTF8", "--no-sync"},
            log) != 0) {
        throw std::runtime_error("initdb failed; see " + log.string());
    }
    start();
}

void PostgresServer::start() {
    const fs::path log = dir_.path() / "postgres.log";
    const std::string data = (dir_.path() / "data").string();
    // The socket goes into the temporary folder, where url() points clients. A durable server
    // keeps fsync on; the others trade that for speed.
    const std::string settings = "-k " + dir_.path().string() +
                                 " -c listen_addresses='' -c fsync=" + (durable_ ? "on" : "off") +
                                 " -c max_connections=200";
    // With -w, pg_ctl returns only once the server accepts connections or the wait has failed, so
    // callers can connect straight away.
    if (runAsServerUser({bin_ + "/pg_ctl", "-D", data, "-w", "-o", settings, "-l",
                         (dir_.path() / "server.log").string(), "start"},
                        log) != 0) {
        throw std::runtime_error("PostgreSQL did not start; see " + log.string());
    }
}

// Fast mode disconnects the clients and shuts down in good order, and -w waits for the end, so
// start() may follow at once.
void PostgresServer::stop() {
    runAsServerUser({bin_ + "/pg_ctl", "-D", (dir_.path() / "data").string(), "-w", "-m", "fast", "stop"},
                    dir_.path() / "postgres.log");
}

// Immediate mode skips the orderly shutdown, as the data is no longer needed. This body runs
// before dir_ is destroyed, so pg_ctl still finds the data folder.
PostgresServer::~PostgresServer() {
    runAsServerUser({bin_ + "/pg_ctl", "-D", (dir_.path() / "data").string(), "-m", "immediate", "stop"},
                    dir_.path() / "postgres.log");
}

std::string PostgresServer::url(const std::string& database) const {
    return "postgres:///" + database + "?host=" + dir_.path().string() + "&user=" + kPostgresUser;
}

// CREATE DATABASE needs a connection to some existing database, so this uses "postgres", which
// initdb creates. A name already taken makes the command fail and throws the server's message.
std::string PostgresServer::createDatabase(const std::string& name) {
    const std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(url("postgres").c_str()),
                                                                PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexec(connection.get(), ("CREATE DATABASE \"" + name + "\"").c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    return url(name);
}

RedisServer::RedisServer() : socket_((dir_.path() / "redis.sock").string()) { start(); }

// Also serves to start again after kill(). Call it only when no server is running, because it
// overwrites pid_, the only handle for reaping the old one.
void RedisServer::start() {
    const std::string bin = redisBin();
    if (bin.empty()) throw std::runtime_error(throwawayServersMissing());
    std::error_code ignored;
    fs::remove(socket_, ignored);  // left by a killed one
    std::vector<std::string> args{bin,
                                  "--port",
                                  "0",
                                  "--unixsocket",
                                  socket_,
                                  "--unixsocketperm",
                                  "700",
                                  "--save",
                                  "",
                                  "--appendonly",
                                  "no",
                                  "--daemonize",
                                  "no",
                                  "--logfile",
                                  (dir_.path() / "redis.log").string(),
                                  "--dir",
                                  dir_.path().string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start redis-server");
    }
    // Spawning returns before Redis listens. command() gives an empty string until then, so this
    // retries up to 200 times with 10 ms between, about 2 s of sleeping.
    for (int tries = 0; tries < 200; ++tries) {
        if (command({"PING"}) == "PONG") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // waiting for a server to come up
    }
    throw std::runtime_error("redis-server did not come up");
}

RedisServer::~RedisServer() { kill(); }

void RedisServer::kill() {
    // The check makes a second call harmless, such as the destructor after an explicit kill().
    // Passing -1 to ::kill would signal every process we may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

// Opens a new connection for each call, so it works across a restart. No server, an error reply, a
// nil and an array all give an empty string; an integer reply of 3 gives "3".
std::string RedisServer::command(const std::vector<std::string>& words) const {
    const std::unique_ptr<redisContext, void (*)(redisContext*)> context(redisConnectUnix(socket_.c_str()),
                                                                         redisFree);
    if (!context || context->err != 0) return "";
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& word : words) {
        argv.push_back(word.data());
        // Explicit lengths let a word contain spaces or NUL bytes and still arrive as one
        // argument.
        lengths.push_back(word.size());
    }
    const std::unique_ptr<redisReply, void (*)(void*)> reply(
        static_cast<redisReply*>(
            redisCommandArgv(context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())),
        freeReplyObject);
    if (!reply) return "";
    switch (reply->type) {
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            return std::string(reply->str, reply->len);
        case REDIS_REPLY_INTEGER:
            return std::to_string(reply->integer);
        default:
            return "";
    }
}

}  // namespace rankd::test
