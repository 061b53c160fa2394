/*
 * Finds the service program, spawns it on a port the system picks and learns that port from the
 * first line it prints. start() returns an object only once that line has come; until then each
 * failure returns null with a reason, and destroying the half-built object stops any child already
 * running.
 */
#include "support/net/rankd_service.h"

#include "engine/ports/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

// POSIX leaves this declaration to the program; the child gets the test's own environment through
// it.
extern char** environ;

namespace wordlark::testing {

namespace {

constexpr std::string_view kListening = "listening on 127.0.0.1:";
constexpr std::chrono::seconds kStartLimit{10};

// Waits until the child has ended, so no zombie stays behind; a signal that interrupts the wait
// just repeats it.
void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// The first line of `fd`, waiting at most until `deadline`; empty on time-out or end of file.
std::string firstLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    for (;;) {
        // The time left is worked out anew for each byte, so neither a slow trickle nor signals
        // can stretch the wait past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        char c = 0;
        if (::read(fd, &c, 1) != 1) return {};
        // Only a line ended by a newline counts; the newline itself is left out.
        if (c == '\n') return line;
        line.push_back(c);
    }
}

}  // namespace

std::string rankdBinary() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("WORDLARK_RANKD"); env && *env) candidates.emplace_back(env);
    candidates.emplace_back(std::string(WORDLARK_BINARY_DIR) + "/wordlark-rankd");
    candidates.emplace_back(std::string(WORDLARK_SOURCE_DIR) + "/build-server/wordlark-rankd");
    // The first executable candidate wins, so a variable that names an unusable path falls through
    // to the build folders.
    for (const auto& path : candidates)
        if (::access(path.c_str(), X_OK) == 0) return path;
    return {};
}

std::unique_ptr<RankdService> RankdService::start(std::string* why) {
    const std::string binary = rankdBinary();
    if (binary.empty()) {
        *why = "wordlark-rankd is not built (looked in $WORDLARK_RANKD, " WORDLARK_BINARY_DIR
               " and " WORDLARK_SOURCE_DIR "/build-server)";
        return nullptr;
    }
    // Made before the spawn because its temporary folder holds the data and the log.
    auto service = std::make_unique<RankdService>(Token{});
    const std::string dataDir = service->data_.path() + "/data";
    const std::string logFile = service->data_.path() + "/rankd.log";
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made onto its
    // standard output does not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *why = "pipe failed";
        return nullptr;
    }
    std::vector<std::string> args{binary, "--listen", "127.0.0.1:0", "--data", dataDir};
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn;
    // the list has to end in a null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    const int rc = posix_spawn(&service->pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        // Leaves the destructor nothing to signal.
        service->pid_ = -1;
        *why = "cannot start " + binary;
        return nullptr;
    }
    // The parent's write end is already closed, so a child that exits early gives end of file here
    // instead of using up the whole time limit.
    const std::string line = firstLine(out[0], std::chrono::steady_clock::now() + kStartLimit);
    ::close(out[0]);
    // The child's error output went to the log, so it is added to the reason before the temporary
    // folder goes.
    if (!line.starts_with(kListening)) {
        *why = "wordlark-rankd did not come up: \"" + line + "\"\n" +
               engine::readWholeFile(logFile).value_or("");
        return nullptr;
    }
    service->port_ = std::atoi(line.c_str() + kListening.size());
    return service;
}

RankdService::~RankdService() {
    // Without this guard kill would get 0 or -1, which address a whole group of processes. Reaping
    // comes before data_ is destroyed, so the service has ended when its folder is removed.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    reap(pid_);
}

}  // namespace wordlark::testing
