#pragma once
// The storage the command line selects: by default one SQLite file, a photo folder and the
// in-process rank index under --data; with --storage postgres://... --ranking redis://... the
// players and photos in PostgreSQL and the ranking in Redis, shared by several instances.
#include <memory>
#include <optional>
#include <string>

#include "app/data_dir.h"
#include "app/options.h"
#include "ranking/leaderboard.h"
#include "storage/photo_store.h"
#include "storage/player_store.h"

namespace rankd {

struct Storage {
    std::optional<DataDir> dataDir;  // held for its lock (SQLite only)
    std::unique_ptr<PlayerStore> players;
    std::unique_ptr<PhotoStore> photos;  // not opened for the bulk loader
    std::unique_ptr<Leaderboard> board;  // not opened for the bulk loader
    std::string description;             // for the start-up line
};

// Throws std::runtime_error (StorageError included) when the storage cannot be used.
// `threads`: the storage threads that will use it.
Storage openStorage(const Options& options, std::size_t threads);

}  // namespace rankd
