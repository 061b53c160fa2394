/*
 * Keeps one file per player in a folder and counts the files' bytes against a quota. The
 * constructor prepares the folder and builds the count that save() and remove() then adjust, both
 * under one mutex. save() checks the quota, then write() fills a temporary file and renames it
 * over the target. load() takes no lock and relies on that rename to find a whole file.
 */
#include "storage/folder_photo_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/unique_fd.h"
#include "storage/player_store.h"

namespace rankd {
namespace {

constexpr std::string_view kTemporaryPrefix = ".upload-";
constexpr mode_t kPhotoMode = 0600;
constexpr std::filesystem::perms kFolderPerms = std::filesystem::perms::owner_all;

[[noreturn]] void failWithErrno(const std::string& what) {
    throw StorageError(what + ": " + std::strerror(errno));
}

// The system may take only part of the bytes, so the loop goes on with the rest; a call
// interrupted by a signal is repeated.
void writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            failWithErrno("write " + path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A rename or unlink is sure to survive a crash only once the folder holding the name is flushed
// too, so write() and remove() call this last.
void syncFolder(const std::filesystem::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0) failWithErrno("sync " + folder.string());
}

}  // namespace

FolderPhotoStore::FolderPhotoStore(std::filesystem::path folder, std::uint64_t quotaBytes)
    : folder_(std::move(folder)), quota_(quotaBytes) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) throw StorageError("cannot create " + folder_.string() + ": " + error.message());
    std::filesystem::permissions(folder_, kFolderPerms, error);
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().filename().string().starts_with(kTemporaryPrefix)) {
            std::filesystem::remove(entry.path(), error);
        } else if (entry.is_regular_file(error)) {
            used_ += entry.file_size(error);
        }
    }
}

std::filesystem::path FolderPhotoStore::pathFor(PlayerId id) const {
    return folder_ / (std::to_string(id) + std::string(kPhotoSuffix));
}

std::uint64_t FolderPhotoStore::usedBytes() const {
    const std::lock_guard lock(usedMutex_);
    return used_;
}

void FolderPhotoStore::save(PlayerId id, std::string_view jpeg) {
    const std::filesystem::path target = pathFor(id);
    // One save at a time, so that the old photo's size and the count of used bytes stay in step.
    const std::lock_guard lock(usedMutex_);
    struct stat old {};
    const std::uint64_t oldSize =
        ::stat(target.c_str(), &old) == 0 ? static_cast<std::uint64_t>(old.st_size) : 0;
    // The replaced photo's bytes don't count. With a quota of 100, 90 used, an old photo of 30 and
    // a new one of 35, others is 60, which fits in 100 - 35 = 65, and used_ becomes 95. Checking
    // the size against the quota first keeps that subtraction from wrapping around.
    const std::uint64_t others = used_ - std::min(used_, oldSize);
    if (jpeg.size() > quota_ || others > quota_ - jpeg.size()) {
        throw PhotoQuotaExceeded("the photo folder is at its quota");
    }
    write(target, id, jpeg);
    used_ = others + jpeg.size();
}

void FolderPhotoStore::write(const std::filesystem::path& target, PlayerId id, std::string_view jpeg) {
    // The counter gives each upload its own name, such as ".upload-7-1" for player 7, as O_EXCL
    // below requires. The file is in the target's folder because rename() cannot cross file
    // systems.
    const std::filesystem::path temporary = folder_ / (std::string(kTemporaryPrefix) + std::to_string(id) +
                                                       "-" + std::to_string(++uploadCounter_));
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPhotoMode));
    if (!fd.valid()) failWithErrno("create " + temporary.string());
    try {
        writeAll(fd.get(), jpeg, temporary.string());
        // The bytes must be on disk before the rename, or a crash could leave the final name on an
        // incomplete file.
        if (::fsync(fd.get()) != 0) failWithErrno("sync " + temporary.string());
        if (!fd.close()) failWithErrno("close " + temporary.string());
        if (::rename(temporary.c_str(), target.c_str()) != 0) failWithErrno("rename to " + target.string());
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder_);
}

void FolderPhotoStore::remove(PlayerId id) {
    const std::filesystem::path target = pathFor(id);
    const std::lock_guard lock(usedMutex_);
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) return;
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) failWithErrno("remove " + target.string());
    used_ -= std::min(used_, static_cast<std::uint64_t>(old.st_size));
    syncFolder(folder_);
}

std::optional<std::string> FolderPhotoStore::load(PlayerId id) const {
    // Once open, the file stays readable to its end even if save() or remove() takes its name away
    // meanwhile.
    std::ifstream in(pathFor(id), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw StorageError("cannot read the photo of player " + std::to_string(id));
    return bytes.str();
}

}  // namespace rankd
