#pragma once
// The real wordlark-rankd program, started on a free loopback port with its own data folder.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rankd::test {

class RankdProcess {
public:
    // Starts the program on 127.0.0.1 port 0 and waits for its "listening on" line. Its stderr goes
    // to a file in the data folder's parent (see log()). Throws when the program does not come up.
    // Without `withDataDir` the folder only names the log (for --storage, which takes no --data).
    explicit RankdProcess(std::filesystem::path dataDir, std::vector<std::string> extraArgs = {},
                          bool withDataDir = true);
    ~RankdProcess();
    RankdProcess(const RankdProcess&) = delete;
    RankdProcess& operator=(const RankdProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // SIGKILL, then reap.
    void kill9();
    // SIGTERM, then reap; the exit status as waitpid gives it.
    int stop();
    // Everything the program wrote to stderr so far.
    std::string log() const;

private:
    std::filesystem::path dataDir_;
    std::filesystem::path logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs the program to completion with `args` (after the program name); returns its exit status and
// puts its stdout and stderr together into `output`.
int runRankd(const std::vector<std::string>& args, std::string& output);

}  // namespace rankd::test
