#pragma once
// The files port in the browser: the resource folder's data files are fetched before start (its pictures,
// sounds and faces as the screens ask for them: resourcesArriving() counts those on their way), the
// documents folder lives in IndexedDB (the toolchain's IDBFS, mounted by the page), the temporary folder in
// memory. A save is atomic in the file system (a temporary file renamed over the old one) and is written
// through to IndexedDB at once, in one transaction: a reload, or a tab killed mid-save, finds the old
// record or the new one, never a broken one.
#include <string>

#include "engine/ports/files.h"

namespace engine {

class WebFiles : public FolderFiles {
public:
    WebFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    std::optional<std::string> read(const std::string& name, Folder folder) const override;
    bool exists(const std::string& name, Folder folder) const override;
    bool writeAtomic(const std::string& name, Folder folder, const std::string& content,
                     std::string* error = nullptr, Access access = Access::Shared) override;
    // A browser has one user: a file only its owner may read is any file of the documents folder.
    PrivateRead readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) override;
    std::string setAside(const std::string& name, Folder folder, const std::string& suffix) override;
    int removeInterruptedWrites(Folder folder) override;
    void persist(const std::string& name, Folder folder) override;
    // Pictures, sounds and faces the page is still fetching (or decoding) for the program.
    int resourcesArriving() const override;
    // Changes to the folders are written through to IndexedDB like a save.
    bool move(const std::string& from, const std::string& to, Folder folder,
              std::string* error = nullptr) override;
    bool makeFolder(const std::string& name, Folder folder) override;
    bool remove(const std::string& name, Folder folder) override;
    // The browser downloads the file.
    Offered offerToUser(const std::string& path, const std::string& downloadName) override;
};

// Atomic write by path in the browser's file system; a change under the documents folder is written
// through to IndexedDB.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);

}  // namespace engine
