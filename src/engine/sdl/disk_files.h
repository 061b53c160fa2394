#pragma once
// The files port on a desktop file system: three folders on disk. A save goes to a temporary file in the
// same folder, is flushed, and is renamed over the old file, and the folder is flushed too, so a crash or
// a full disk never leaves a half-written file.
#include <string>

#include "engine/ports/files.h"

namespace engine {

class DiskFiles : public FolderFiles {
public:
    // Creates the documents and temporary folders when they are missing.
    DiskFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    std::optional<std::string> read(const std::string& name, Folder folder) const override;
    bool exists(const std::string& name, Folder folder) const override;
    bool writeAtomic(const std::string& name, Folder folder, const std::string& content,
                     std::string* error = nullptr, Access access = Access::Shared) override;
    PrivateRead readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) override;
    std::string setAside(const std::string& name, Folder folder, const std::string& suffix) override;
    int removeInterruptedWrites(Folder folder) override;
    // A rename that never replaces (the kernel checks), then both folders flushed.
    bool move(const std::string& from, const std::string& to, Folder folder,
              std::string* error = nullptr) override;
    bool makeFolder(const std::string& name, Folder folder) override;
    bool remove(const std::string& name, Folder folder) override;
};

// Atomic write by absolute path (temporary file, fsync, rename, fsync of the folder).
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr,
                     Access access = Access::Shared);

}  // namespace engine
