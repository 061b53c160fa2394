#pragma once
// The files port in the browser: the resource folder's data files are fetched before start (its pictures,
// sounds and faces as the screens ask for them: resourcesArriving() counts those on their way), the
// documents folder lives in IndexedDB (the toolchain's IDBFS, mounted by the page), the temporary folder in
// memory. A browser has one user: a file only its owner may read is any file of the documents folder.
// A save is atomic in the file system (a temporary file renamed over the old one) and is written
// through to IndexedDB at once, in one transaction: a reload, or a tab killed mid-save, finds the old
// record or the new one, never a broken one.
#include <string>

#include "engine/ports/files.h"

namespace engine {

class WebFiles : public FolderFiles {
public:
    WebFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    // Pictures, sounds and faces the page is still fetching (or decoding) for the program.
    int resourcesArriving() const override;
    // The browser downloads the file.
    Offered offerToUser(const std::string& path, const std::string& downloadName) override;

protected:
    // Writes the documents folder through to IndexedDB: a save, a file or folder moved, made or removed.
    void changed() override;
};

// Atomic write by path in the browser's file system; a change under the documents folder is written
// through to IndexedDB.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);

}  // namespace engine
