#pragma once
// A running service with its own empty data folder and a client for it.
#include <gtest/gtest.h>

#include <memory>

#include "support/database_snapshot.h"
#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/temp_dir.h"

namespace rankd::test {

class ServiceTest : public testing::Test {
protected:
    ServiceTest() : server_(std::make_unique<RankdProcess>(dataDir())), client_(server_->port()) {}

    std::filesystem::path dataDir() const { return dir_.path() / "data"; }
    std::string snapshot() const { return dataSnapshot(dataDir()); }
    // Stops the service and starts it again on the same data folder (a new port).
    void restart() {
        client_ =
            RankdClient(server_->port());  // drops the kept-alive connection, which would delay the stop
        server_.reset();
        server_ = std::make_unique<RankdProcess>(dataDir());
        client_ = RankdClient(server_->port());
    }

    TempDir dir_;
    std::unique_ptr<RankdProcess> server_;
    RankdClient client_;
};

}  // namespace rankd::test
