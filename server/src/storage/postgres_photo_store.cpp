/*
 * Saves, deletes and reads one JPEG per player over a single PostgreSQL connection, which the
 * mutex lends to one call at a time. Saving and deleting change the photo row and the byte total
 * in photo_usage in one statement, so a failure leaves both as they were.
 */
#include "storage/postgres_photo_store.h"

#include <algorithm>
#include <limits>

namespace rankd {

// The total is a BIGINT, so a larger quota is cut to the largest signed 64-bit value, which the
// database can still parse.
PostgresPhotoStore::PostgresPhotoStore(const std::string& conninfo, std::uint64_t quotaBytes)
    : db_(conninfo), quota_(std::min<std::uint64_t>(quotaBytes, std::numeric_limits<std::int64_t>::max())) {}

void PostgresPhotoStore::save(PlayerId id, std::string_view jpeg) {
    const std::string idText = std::to_string(id);
    const std::string quota = std::to_string(quota_);
    const std::lock_guard lock(mutex_);
    // The usage row's lock orders uploads from every instance; no row back: the quota was reached.
    const PgResult result = db_.run(
        "WITH old AS (SELECT coalesce((SELECT octet_length(jpeg) FROM photos WHERE id = $1), 0) AS size), "
        "usage AS (UPDATE photo_usage SET bytes = bytes - (SELECT size FROM old) + octet_length($2::bytea) "
        "          WHERE bytes - (SELECT size FROM old) + octet_length($2::bytea) <= $3 RETURNING bytes) "
        "INSERT INTO photos (id, jpeg) SELECT $1, $2 FROM usage "
        "ON CONFLICT (id) DO UPDATE SET jpeg = EXCLUDED.jpeg RETURNING id",
        {PgValue::text(idText), PgValue::raw(jpeg), PgValue::text(quota)});
    // With 900 bytes used, a quota of 1000 and a 100-byte photo replaced by 250 bytes, 900 - 100 +
    // 250 = 1050 fails the WHERE, so nothing is inserted.
    if (result.rows() == 0) throw PhotoQuotaExceeded("the photos are at their quota");
}

void PostgresPhotoStore::remove(PlayerId id) {
    const std::string idText = std::to_string(id);
    const std::lock_guard lock(mutex_);
    // Without a photo the EXISTS skips the update; the subselect would otherwise make bytes NULL,
    // which the column forbids.
    db_.run(
        "WITH photo AS (DELETE FROM photos WHERE id = $1 RETURNING octet_length(jpeg) AS size) "
        "UPDATE photo_usage SET bytes = bytes - (SELECT size FROM photo) WHERE EXISTS (SELECT 1 FROM photo)",
        {PgValue::text(idText)});
}

std::optional<std::string> PostgresPhotoStore::load(PlayerId id) const {
    const std::string idText = std::to_string(id);
    const std::lock_guard lock(mutex_);
    const PgResult result = db_.run("SELECT jpeg FROM photos WHERE id = $1", {PgValue::text(idText)}, true);
    if (result.rows() == 0) return std::nullopt;
    return std::string(result.text(0, 0));
}

}  // namespace rankd
