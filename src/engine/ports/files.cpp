/*
 * Turns a name and one of three folders into a full path, then lists, creates, renames or removes
 * what is there. The folder operations go through `path`, which builds on the virtual `dir`, so a
 * changed documents folder takes effect at the next call. File system errors come back as results,
 * through error codes.
 */
#include "engine/ports/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

// "a/b.txt" in a folder at "/data" gives "/data/a/b.txt".
std::string Files::path(const std::string& name, Folder folder) const {
    if (!name.empty() && name[0] == '/') return name;
    return dir(folder) + "/" + name;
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
    // Reached only by a value outside the enum.
    return resource_;
}

std::vector<Files::Entry> FolderFiles::list(const std::string& name, Folder folder) const {
    std::vector<Entry> out;
    std::error_code ec;
    const std::string at = name.empty() ? dir(folder) : path(name, folder);
    for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        // A code of its own: an entry whose type cannot be read is listed as no folder, and the
        // loop goes on.
        std::error_code typeEc;
        out.push_back({it->path().filename().string(), it->is_directory(typeEc)});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

bool FolderFiles::isFolder(const std::string& name, Folder folder) const {
    std::error_code ec;
    return std::filesystem::is_directory(name.empty() ? dir(folder) : path(name, folder), ec);
}

bool FolderFiles::makeFolder(const std::string& name, Folder folder) {
    std::error_code ec;
    const std::string at = path(name, folder);
    // Returns false for a folder that already exists, so the answer comes from the check below.
    std::filesystem::create_directories(at, ec);
    return std::filesystem::is_directory(at, ec);
}

bool FolderFiles::move(const std::string& from, const std::string& to, Folder folder, std::string* error) {
    const std::string source = path(from, folder), target = path(to, folder);
    std::error_code ec;
    // Looks at a link itself, so even a dangling one counts as taken; a POSIX rename would
    // silently replace an existing file.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        if (error) *error = "already there: " + target;
        return false;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        if (error) *error = "cannot rename " + source + " to " + target;
        return false;
    }
    return true;
}

bool FolderFiles::remove(const std::string& name, Folder folder) {
    std::error_code ec;
    const std::string at = path(name, folder);
    std::filesystem::remove_all(at, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(at, ec));
}

bool FolderFiles::pointDocumentsAt(const std::string& to) {
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    if (!std::filesystem::is_directory(to, ec)) return false;
    // Set only after the check, so a failure keeps the old folder.
    documents_ = to;
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file sets the fail bit of `ss`, not of `in`, and so yields an empty string.
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace engine
