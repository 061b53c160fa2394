#pragma once
// Where players' photos live: a folder of files for the single service, or the shared database when
// several instances serve together. Both keep to a quota of bytes for all photos together.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "storage/player.h"
#include "storage/player_store.h"

namespace rankd {

inline constexpr std::uint64_t kNoPhotoQuota = std::numeric_limits<std::uint64_t>::max();

// The photo would take the photos past their quota; nothing was written.
class PhotoQuotaExceeded : public StorageError {
public:
    using StorageError::StorageError;
};

class PhotoStore {
public:
    virtual ~PhotoStore() = default;
    // Thread-safe. Throws StorageError when the photo could not be stored (PhotoQuotaExceeded when
    // it would go past the quota); the previous photo is then unchanged. A reader sees the old photo
    // or the new one, never a part.
    virtual void save(PlayerId id, std::string_view jpeg) = 0;
    // Nothing when the player has no photo.
    virtual std::optional<std::string> load(PlayerId id) const = 0;
    // Removes the player's photo, when there is one, and gives its bytes back to the quota.
    virtual void remove(PlayerId id) = 0;
};

}  // namespace rankd
