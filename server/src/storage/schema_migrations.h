#pragma once
// What both stores' versioned schemas share: the steps, each bringing the schema from the version
// before it to its own (appended to, never edited once released), and the rule that a database a
// newer program wrote is left alone.
#include <span>
#include <string>

#include "storage/player_store.h"

namespace rankd {

struct Migration {
    int version;
    const char* sql;
};

// Calls `apply` with each step past `current`, in order; throws StorageError, and applies nothing,
// when `current` is newer than the last step.
template <class Apply>
void migrateFrom(int current, std::span<const Migration> migrations, Apply&& apply) {
    const int latest = migrations.back().version;
    if (current > latest) {
        throw StorageError("database schema version " + std::to_string(current) +
                           " is newer than this program's " + std::to_string(latest));
    }
    for (const Migration& migration : migrations) {
        if (migration.version > current) apply(migration);
    }
}

}  // namespace rankd
