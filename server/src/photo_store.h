#pragma once
// Players' photos as files "<id>.jpg" in one folder. A new photo is written to a temporary file in
// the same folder, flushed to disk and renamed over the old one, so a reader sees the old photo or the
// new one, never a part.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "player.h"

namespace rankd {

class PhotoStore {
public:
    // Creates the folder when missing and removes temporary files left by an interrupted upload.
    explicit PhotoStore(std::filesystem::path folder);

    // Throws StorageError when the photo could not be stored; the previous photo is then unchanged.
    void save(PlayerId id, std::string_view jpeg);
    // Nothing when the player has no photo.
    std::optional<std::string> load(PlayerId id) const;
    std::filesystem::path pathFor(PlayerId id) const;

private:
    std::filesystem::path folder_;
    std::atomic<std::uint64_t> uploadCounter_{0};
};

}  // namespace rankd
