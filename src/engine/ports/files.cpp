#include "engine/ports/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// An atomic write's temporary file: the file's own name, this suffix and six random letters or digits.
constexpr const char* kTemporarySuffix = ".tmp-";
constexpr const char* kTemporaryRandom = "XXXXXX";

bool isInterruptedWrite(const std::string& name) {
    const std::string suffix = kTemporarySuffix;
    const size_t random = std::strlen(kTemporaryRandom);
    if (name.size() <= suffix.size() + random) return false;
    size_t at = name.size() - random - suffix.size();
    if (name.compare(at, suffix.size(), suffix) != 0) return false;
    for (size_t i = name.size() - random; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

Files::Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : resource_(std::move(resourceDir)), documents_(std::move(documentsDir)), temporary_(std::move(temporaryDir)) {
    std::error_code ec;
    std::filesystem::create_directories(documents_, ec);
    std::filesystem::create_directories(temporary_, ec);
}

const std::string& Files::dir(Folder folder) const {
    switch (folder) {
        case Folder::Resource: return resource_;
        case Folder::Documents: return documents_;
        case Folder::Temporary: return temporary_;
    }
    return resource_;
}

std::string Files::path(const std::string& name, Folder folder) const {
    if (!name.empty() && name[0] == '/') return name;
    return dir(folder) + "/" + name;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::optional<std::string> Files::read(const std::string& name, Folder folder) const {
    std::error_code ec;
    std::string p = path(name, folder);
    if (std::filesystem::is_directory(p, ec)) return std::nullopt;
    return readWholeFile(p);
}

bool Files::exists(const std::string& name, Folder folder) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(name, folder), ec);
}

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    std::string tmpl = path + kTemporarySuffix + kTemporaryRandom;
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return fail("cannot create temporary file");
    size_t off = 0;
    while (off < content.size()) {
        ssize_t n = ::write(fd, content.data() + off, content.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            errno = saved;
            return fail("write failed");
        }
        off += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("flush failed");
    }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return fail("close failed");
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("rename failed");
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Files::writeAtomic(const std::string& name, Folder folder, const std::string& content, std::string* error) const {
    return writeFileAtomic(path(name, folder), content, error);
}

int Files::removeInterruptedWrites(Folder folder) const {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || !isInterruptedWrite(it->path().filename().string())) continue;
        if (std::filesystem::remove(it->path(), fileEc)) ++removed;
    }
    return removed;
}

std::string Files::setAside(const std::string& name, Folder folder, const std::string& suffix) const {
    std::string from = path(name, folder);
    for (int i = 0; i < 1000; ++i) {
        std::string to = from + suffix + (i ? "." + std::to_string(i) : "");
        std::error_code ec;
        if (std::filesystem::exists(to, ec)) continue;
        if (::rename(from.c_str(), to.c_str()) == 0) return to;
        return {};
    }
    return {};
}

}  // namespace engine
