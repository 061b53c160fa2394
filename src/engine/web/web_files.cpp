/*
 * Carries out file operations in the browser's file system and follows saves, moves, removals and
 * renames with wl_files_flush(), which carries them on to IndexedDB. Names within a Folder become
 * paths through the inherited path(); writeAtomic() then hands over to the free writeFileAtomic(),
 * which also serves callers that hold only a path. writeFileAtomic() and removeInterruptedWrites()
 * share one suffix: the first creates the temporary files, the second clears those an unfinished
 * save left behind.
 */
#include "engine/web/web_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/web/js_bridge.h"

namespace engine {

namespace {
// A save's temporary file: the file's own name and this suffix.
constexpr const char* kTemporarySuffix = ".tmp-web";
}  // namespace

// The file at `path` is touched only by the final rename, so a failure at any earlier step leaves
// the old content as it was. `error` may be null; otherwise it receives the step and the path, as
// in "rename failed: a/b.json".
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + path;
        return false;
    };
    std::error_code ec;
    std::filesystem::path p(path);
    // The result is ignored on purpose of order: a folder that could not be made shows up as a
    // failed open just below.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // The temporary file sits beside its target, because a rename works only within one file
    // system.
    const std::string temporary = path + kTemporarySuffix;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot create temporary file");
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Buffered bytes may fail only when they are pushed out, so the stream is flushed before
        // its state is tested. The enclosing block then closes it ahead of the rename.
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
    // Flushed only after the rename, so that the complete file is in place under its real name.
    wl_files_flush();
    return true;
}

WebFiles::WebFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : FolderFiles(std::move(resourceDir), std::move(documentsDir), std::move(temporaryDir)) {
    std::error_code ec;
    std::filesystem::create_directories(dir(Folder::Documents), ec);
    std::filesystem::create_directories(dir(Folder::Temporary), ec);
}

std::optional<std::string> WebFiles::read(const std::string& name, Folder folder) const {
    std::error_code ec;
    const std::string p = path(name, folder);
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    return readWholeFile(p);
}

bool WebFiles::exists(const std::string& name, Folder folder) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(name, folder), ec);
}

bool WebFiles::writeAtomic(const std::string& name, Folder folder, const std::string& content,
                           std::string* error, Access) {
    return writeFileAtomic(path(name, folder), content, error);
}

// Returns at most maxBytes: a 25-byte file read with a limit of 10 gives its first 10 bytes and
// Ok. A missing file returns the default PrivateRead, with no status set here.
PrivateRead WebFiles::readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) {
    PrivateRead out;
    std::error_code ec;
    const std::string p = path(name, folder);
    if (!std::filesystem::exists(p, ec)) return out;
    // symlink_status() looks at the entry itself, so a symbolic link counts as Unreadable even
    // when it leads to a regular file.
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
    // A file shorter than maxBytes ends the read early and sets the stream's fail bit but not its
    // bad bit; the buffer shrinks to the bytes read and the status stays Ok.
    out.content.resize(static_cast<std::size_t>(in.gcount()));
    out.status = in.bad() ? PrivateRead::Status::Unreadable : PrivateRead::Status::Ok;
    if (in.bad()) out.content.clear();
    return out;
}

// Tries the plain suffix first, then numbered ones: "a.json" with ".old" becomes "a.json.old",
// then "a.json.old.1", up to ".999". Returns the new path, or an empty string when the rename
// fails or all the names are taken.
std::string WebFiles::setAside(const std::string& name, Folder folder, const std::string& suffix) {
    const std::string from = path(name, folder);
    for (int i = 0; i < 1000; ++i) {
        const std::string to = from + suffix + (i ? "." + std::to_string(i) : "");
        std::error_code ec;
        // A rename would replace an existing target, so names in use are passed over to keep
        // earlier copies.
        if (std::filesystem::exists(to, ec)) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0) return {};
        wl_files_flush();
        return to;
    }
    return {};
}

// The name plays no part: the flush covers whatever files have changed.
void WebFiles::persist(const std::string&, Folder) { wl_files_flush(); }

bool WebFiles::move(const std::string& from, const std::string& to, Folder folder, std::string* error) {
    const bool moved = FolderFiles::move(from, to, folder, error);
    if (moved) wl_files_flush();
    return moved;
}

bool WebFiles::makeFolder(const std::string& name, Folder folder) {
    const bool made = FolderFiles::makeFolder(name, folder);
    wl_files_flush();
    return made;
}

bool WebFiles::remove(const std::string& name, Folder folder) {
    const bool gone = FolderFiles::remove(name, folder);
    wl_files_flush();
    return gone;
}

Offered WebFiles::offerToUser(const std::string& path, const std::string& downloadName) {
    return wl_files_offer(path.c_str(), downloadName.c_str()) ? Offered::Downloaded : Offered::Failed;
}

int WebFiles::resourcesArriving() const { return wl_page_loading(); }

int WebFiles::removeInterruptedWrites(Folder folder) {
    const std::string suffix = kTemporarySuffix;
    int removed = 0;
    std::error_code ec;
    // Goes through the folder's direct entries only. The calls that take an error code make a
    // missing folder end the loop with 0 instead of throwing.
    for (std::filesystem::directory_iterator it(dir(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        // A name must be longer than the suffix itself: "a.tmp-web" has 9 characters against 8 and
        // is compared from position 1, while a file called just ".tmp-web" stays.
        if (!it->is_regular_file(fileEc) || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (std::filesystem::remove(it->path(), fileEc)) ++removed;
    }
    if (removed > 0) wl_files_flush();
    return removed;
}

}  // namespace engine
