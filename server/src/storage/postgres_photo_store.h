#pragma once
// Players' photos in PostgreSQL beside the players, so that service instances keep nothing of their
// own. The bytes of all photos are counted in one row, updated in the same statement as the photo,
// so the quota holds across instances.
#include <mutex>
#include <string>

#include "storage/pg_connection.h"
#include "storage/photo_store.h"

namespace rankd {

class PostgresPhotoStore final : public PhotoStore {
public:
    // Its own connection; the schema is the player store's (create that first).
    PostgresPhotoStore(const std::string& conninfo, std::uint64_t quotaBytes = kNoPhotoQuota);

    void save(PlayerId id, std::string_view jpeg) override;
    std::optional<std::string> load(PlayerId id) const override;
    void remove(PlayerId id) override;

private:
    mutable std::mutex mutex_;  // one statement at a time on the connection
    mutable PgConnection db_;
    std::uint64_t quota_;
};

}  // namespace rankd
