/*
 * Starts the program as a child process and controls its life for a test. RankdProcess spawns it
 * on port 0, learns the real port from its first stdout line and later ends it with a signal and
 * waitpid; runRankd() instead collects the output until the program ends. Both close the parent's
 * write end of the pipe straight after the spawn, so that the end of the child's output can be
 * seen. pid_ is positive only while there is a child to signal and reap.
 */
#include "support/rankd_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace rankd::test {
namespace {

constexpr std::string_view kListeningPrefix = "listening on 127.0.0.1:";

// O_CLOEXEC keeps the two ends themselves out of the spawned program; the copies made by dup2 stay
// open there. A closed end is set to -1, so the destructor does not close it twice.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Starts the program with stdout on `out` and stderr appended to `errFile` (or on `out` when empty).
pid_t spawn(const std::vector<std::string>& args, int out, const std::filesystem::path& errFile) {
    std::vector<std::string> argvStrings{RANKD_BINARY};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // The pointers lead into argvStrings, which must not change before posix_spawn returns.
    std::vector<char*> argv;
    for (auto& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (errFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    } else {
        // Appending keeps earlier output when a second process starts on the same data folder, so
        // log() then holds both runs.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argvStrings[0]);
    return pid;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

int reap(pid_t pid) {
    int status = 0;
    // A signal can interrupt waitpid; without the retry, status would stay 0 and look like a
    // normal exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rankd-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RankdProcess::RankdProcess(std::filesystem::path dataDir, std::vector<std::string> extraArgs,
                           bool withDataDir)
    : dataDir_(std::move(dataDir)), logFile_(dataDir_.string() + ".log") {
    std::vector<std::string> args{"--listen", "127.0.0.1:0"};
    if (withDataDir) args.insert(args.end(), {"--data", dataDir_.string()});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Pipe out;
    pid_ = spawn(args, out.write, logFile_);
    out.closeWrite();

    // The first line; the pipe stays open in the child, so read byte by byte up to the newline.
    std::string line;
    char c = 0;
    while (::read(out.read, &c, 1) == 1 && c != '\n') line.push_back(c);
    if (!line.starts_with(kListeningPrefix)) {
        // The destructor does not run when the constructor throws, so the child is ended and
        // reaped here.
        kill9();
        throw std::runtime_error("wordlark-rankd did not start: '" + line + "'\n" + log());
    }
    port_ = std::atoi(line.c_str() + kListeningPrefix.size());
}

RankdProcess::~RankdProcess() {
    if (pid_ > 0) stop();
}

void RankdProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap(pid_);
    pid_ = -1;
}

int RankdProcess::stop() {
    if (pid_ <= 0) return 0;
    ::kill(pid_, SIGTERM);
    const int status = reap(pid_);
    pid_ = -1;
    return status;
}

std::string RankdProcess::log() const {
    std::ifstream in(logFile_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int runRankd(const std::vector<std::string>& args, std::string& output) {
    Pipe out;
    const pid_t pid = spawn(args, out.write, {});
    // While our write end is open, readAll() would never see the end of the output. Reading comes
    // before reap(), since a child that fills the pipe blocks and does not exit.
    out.closeWrite();
    output = readAll(out.read);
    return reap(pid);
}

}  // namespace rankd::test
