#pragma once
// The real ranking service program, started for a test on a free loopback port with a data folder of
// its own, and stopped (SIGTERM, then reaped) when the object goes.
#include <sys/types.h>

#include <memory>
#include <string>

#include "support/harness.h"

namespace wordlark::testing {

// The service program: $WORDLARK_RANKD, else the one in this build folder, else the one in the source
// tree's build-server folder; empty when none is there.
std::string rankdBinary();

class RankdService {
    struct Token {
        explicit Token() = default;
    };

public:
    explicit RankdService(Token) {}
    // Nothing (and the reason in `why`) when the program is missing or does not come up.
    static std::unique_ptr<RankdService> start(std::string* why);
    ~RankdService();
    RankdService(const RankdService&) = delete;
    RankdService& operator=(const RankdService&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    TempDir data_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace wordlark::testing
