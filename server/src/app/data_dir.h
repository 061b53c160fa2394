#pragma once
// The service's data folder: the database file, the photo folder and a lock that keeps a second
// instance away (each instance holds the ranking index in memory, so two would disagree).
#include <filesystem>

#include "common/unique_fd.h"

namespace rankd {

class DataDir {
public:
    // Creates the folder when missing and takes its lock; throws std::runtime_error when the folder
    // cannot be used or another process holds the lock.
    explicit DataDir(std::filesystem::path root);

    std::filesystem::path databaseFile() const { return root_ / "rankd.sqlite"; }
    std::filesystem::path photoFolder() const { return root_ / "photos"; }

private:
    std::filesystem::path root_;
    UniqueFd lock_;
};

}  // namespace rankd
