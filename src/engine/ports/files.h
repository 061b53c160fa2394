#pragma once
// The three folders the app knows and whole-file reads and writes. Writes are atomic: the new content goes
// to a temporary file in the same folder, is flushed, and is renamed over the old file, so a crash or a full
// disk never leaves a half-written file.
#include <optional>
#include <string>

namespace engine {

enum class Folder { Resource, Documents, Temporary };

class Files {
public:
    Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    std::string path(const std::string& name, Folder folder) const;
    const std::string& dir(Folder folder) const;
    std::optional<std::string> read(const std::string& name, Folder folder) const;
    bool exists(const std::string& name, Folder folder) const;
    // Atomic replace; false (and the old file untouched) on any failure, with the reason in `error`.
    bool writeAtomic(const std::string& name, Folder folder, const std::string& content, std::string* error = nullptr) const;
    // Removes the temporary files that atomic writes interrupted by an earlier run left in the folder;
    // returns how many went.
    int removeInterruptedWrites(Folder folder) const;
    // Moves a file aside under a new name in the same folder; the new name, or empty on failure.
    std::string setAside(const std::string& name, Folder folder, const std::string& suffix) const;

private:
    std::string resource_, documents_, temporary_;
};

// Reads a whole file by absolute path.
std::optional<std::string> readWholeFile(const std::string& path);
// Atomic write by absolute path (temporary file, fsync, rename, fsync of the folder).
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);

}  // namespace engine
