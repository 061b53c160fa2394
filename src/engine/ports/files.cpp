#include "engine/ports/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

std::string Files::path(const std::string& name, Folder folder) const {
    if (!name.empty() && name[0] == '/') return name;
    return dir(folder) + "/" + name;
}

bool Files::remove(const std::string& name, Folder folder) {
    std::error_code ec;
    std::filesystem::remove(path(name, folder), ec);
    return !ec;
}

const std::string& FolderFiles::dir(Folder folder) const {
    switch (folder) {
        case Folder::Resource:
            return resource_;
        case Folder::Documents:
            return documents_;
        case Folder::Temporary:
            return temporary_;
    }
    return resource_;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace engine
