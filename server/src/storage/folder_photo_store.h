#pragma once
// Players' photos as files "<id>.jpg" in one folder. A new photo is written to a temporary file in
// the same folder, flushed to disk and renamed over the old one, so a reader sees the old photo or the
// new one, never a part. The folder has a quota: a photo that would take it past is refused.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "storage/photo_store.h"

namespace rankd {

class FolderPhotoStore final : public PhotoStore {
public:
    // Creates the folder when missing, removes temporary files left by an interrupted upload and
    // counts the bytes of the photos there against `quotaBytes`.
    explicit FolderPhotoStore(std::filesystem::path folder, std::uint64_t quotaBytes = kNoPhotoQuota);

    // Throws StorageError when the photo could not be stored (PhotoQuotaExceeded when it would take
    // the folder past its quota); the previous photo is then unchanged.
    void save(PlayerId id, std::string_view jpeg) override;
    // Nothing when the player has no photo.
    std::optional<std::string> load(PlayerId id) const override;
    void remove(PlayerId id) override;
    std::filesystem::path pathFor(PlayerId id) const;
    std::uint64_t usedBytes() const;

private:
    void write(const std::filesystem::path& target, PlayerId id, std::string_view jpeg);

    std::filesystem::path folder_;
    std::atomic<std::uint64_t> uploadCounter_{0};
    std::uint64_t quota_;
    mutable std::mutex usedMutex_;  // held through each save
    std::uint64_t used_ = 0;        // bytes of the photos
};

}  // namespace rankd
