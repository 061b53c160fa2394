#pragma once
// The files port of headless runs: the desktop's folders on disk, and a record of the documents the app
// asked to persist (the web backend writes those through to the browser's storage).
#include <string>
#include <utility>
#include <vector>

#include "engine/sdl/disk_files.h"

namespace engine {

class RecordingFiles : public DiskFiles {
public:
    using DiskFiles::DiskFiles;
    void persist(const std::string& name, Folder folder) override { persisted.emplace_back(name, folder); }
    // Tests stand in for a resource folder still on its way (the web's), which headless runs never have.
    int resourcesArriving() const override { return arriving; }

    // Files offered to the user: (path, download name), in the order offered; the desktop keeps them.
    Offered offerToUser(const std::string& path, const std::string& downloadName) override {
        offered.emplace_back(path, downloadName);
        return Offered::KeptInPlace;
    }

    std::vector<std::pair<std::string, Folder>> persisted;  // in the order asked
    std::vector<std::pair<std::string, std::string>> offered;
    int arriving = 0;
};

}  // namespace engine
