#include "engine/ports/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

std::string Files::path(const std::string& name, Folder folder) const {
    if (!name.empty() && name[0] == '/') return name;
    return dir(folder) + "/" + name;
}

FolderFiles::FolderFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir,
                         std::string saveSuffix)
    : resource_(std::move(resourceDir)),
      documents_(std::move(documentsDir)),
      temporary_(std::move(temporaryDir)),
      saveSuffix_(std::move(saveSuffix)) {
    std::error_code ec;
    std::filesystem::create_directories(documents_, ec);
    std::filesystem::create_directories(temporary_, ec);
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

std::optional<std::string> FolderFiles::read(const std::string& name, Folder folder) const {
    std::error_code ec;
    const std::string p = path(name, folder);
    if (std::filesystem::is_directory(p, ec)) return std::nullopt;
    return readWholeFile(p);
}

bool FolderFiles::exists(const std::string& name, Folder folder) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(name, folder), ec);
}

bool FolderFiles::writeAtomic(const std::string& name, Folder folder, const std::string& content,
                              std::string* error, Access) {
    if (!replaceFile(path(name, folder), content, saveSuffix_, error)) return false;
    changed();
    return true;
}

PrivateRead FolderFiles::readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) {
    PrivateRead out;
    std::error_code ec;
    const std::string p = path(name, folder);
    if (!std::filesystem::exists(p, ec)) return out;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec))) {
        out.status = PrivateRead::Status::Unreadable;
        return out;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        out.status = PrivateRead::Status::Unreadable;
        return out;
    }
    out.content.resize(maxBytes);
    in.read(out.content.data(), static_cast<std::streamsize>(maxBytes));
    out.content.resize(static_cast<std::size_t>(in.gcount()));
    out.status = in.bad() ? PrivateRead::Status::Unreadable : PrivateRead::Status::Ok;
    if (in.bad()) out.content.clear();
    return out;
}

std::string FolderFiles::setAside(const std::string& name, Folder folder, const std::string& suffix) {
    const std::string from = path(name, folder);
    for (int i = 0; i < 1000; ++i) {
        const std::string to = from + suffix + (i ? "." + std::to_string(i) : "");
        std::error_code ec;
        if (std::filesystem::exists(to, ec)) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0) return {};
        changed();
        return to;
    }
    return {};
}

int FolderFiles::removeInterruptedWrites(Folder folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || !isInterruptedWrite(it->path().filename().string())) continue;
        if (std::filesystem::remove(it->path(), fileEc)) ++removed;
    }
    if (removed > 0) changed();
    return removed;
}

void FolderFiles::persist(const std::string&, Folder) { changed(); }

bool FolderFiles::isInterruptedWrite(const std::string& name) const {
    return name.size() > saveSuffix_.size() &&
           name.compare(name.size() - saveSuffix_.size(), saveSuffix_.size(), saveSuffix_) == 0;
}

std::vector<Files::Entry> FolderFiles::list(const std::string& name, Folder folder) const {
    std::vector<Entry> out;
    std::error_code ec;
    const std::string at = name.empty() ? dir(folder) : path(name, folder);
    for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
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
    std::filesystem::create_directories(at, ec);
    const bool made = std::filesystem::is_directory(at, ec);
    changed();
    return made;
}

bool FolderFiles::move(const std::string& from, const std::string& to, Folder folder, std::string* error) {
    const std::string source = path(from, folder), target = path(to, folder);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        if (error) *error = "already there: " + target;
        return false;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        if (error) *error = "cannot rename " + source + " to " + target;
        return false;
    }
    changed();
    return true;
}

bool FolderFiles::remove(const std::string& name, Folder folder) {
    std::error_code ec;
    const std::string at = path(name, folder);
    std::filesystem::remove_all(at, ec);
    const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(at, ec));
    changed();
    return gone;
}

bool FolderFiles::pointDocumentsAt(const std::string& to) {
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    if (!std::filesystem::is_directory(to, ec)) return false;
    documents_ = to;
    return true;
}

bool replaceFile(const std::string& path, const std::string& content, const std::string& temporarySuffix,
                 std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + path;
        return false;
    };
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    const std::string temporary = path + temporarySuffix;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot create temporary file");
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return fail("write failed");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("rename failed");
    }
    return true;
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
