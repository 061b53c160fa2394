/*
 * Keeps the files port's data on disk whole across crashes. A save fills a temporary file beside
 * its target, flushes it, renames it over the target and flushes the folder; moves, new folders
 * and removals flush the folders they change too. Temporary names follow one pattern, which
 * removeInterruptedWrites uses to find what a broken-off save left behind. Private reads do their
 * checks and their reading on one open descriptor.
 */
#include "engine/sdl/disk_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

constexpr mode_t kSharedMode = 0644;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// If any of these bits is set, someone other than the owner has access, and readPrivate tightens
// the file.
constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

// A save's temporary file: the file's own name, this suffix and six random letters or digits.
constexpr const char* kTemporarySuffix = ".tmp-";
// mkostemp needs exactly these six characters at the end of its template and replaces them in
// place; their count also tells isInterruptedWrite how long the random part is.
constexpr const char* kTemporaryRandom = "XXXXXX";

bool isInterruptedWrite(const std::string& name) {
    const std::string suffix = kTemporarySuffix;
    const size_t random = std::strlen(kTemporaryRandom);
    // Requires at least one character before the suffix. For "save.json.tmp-a1B2c3" (20
    // characters) the suffix is looked for at 20 - 6 - 5 = 9 and the random part starts at 14.
    if (name.size() <= suffix.size() + random) return false;
    const size_t at = name.size() - random - suffix.size();
    if (name.compare(at, suffix.size(), suffix) != 0) return false;
    for (size_t i = name.size() - random; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when close reports an error.
    bool reset() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        // Forgotten even when close fails: Linux has released the number by then, and a second
        // close could hit a descriptor opened since.
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool writeFully(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        // A signal before any byte was written is no failure, so the write is tried again. A short
        // write moves `off` on, and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes a folder's entries (a rename or a new name in it) to the disk.
void syncFolder(const std::string& dir) {
    // A path without a folder part has an empty parent, which means the current directory. Failure
    // is not reported, as the change itself has already been made.
    FileDescriptor folder(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
}

std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error, Access access) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    std::string temporary = path + kTemporarySuffix + kTemporaryRandom;
    // The template sits in the target's own folder because rename cannot cross file systems. The
    // call writes the chosen name into `temporary`, which the later unlink and rename rely on.
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) return fail("cannot create temporary file");
    auto discard = [&](const char* what) {
        // Closing and unlinking may overwrite errno, and `fail` builds its message from it.
        const int saved = errno;
        fd.reset();
        ::unlink(temporary.c_str());
        errno = saved;
        return fail(what);
    };
    // Done before the first byte is written, so private content is never in a file with wider
    // access.
    if (access == Access::OwnerOnly && ::fchmod(fd.get(), kOwnerOnly) != 0)
        return discard("cannot make the file private");
    if (!writeFully(fd.get(), content)) return discard("write failed");
    if (::fsync(fd.get()) != 0) return discard("flush failed");
    // mkostemp creates the file for its owner alone, so a shared file has to be opened up to
    // others explicitly.
    if (access == Access::Shared) ::fchmod(fd.get(), kSharedMode);
    // Closed by hand because close can still report a write error, and until the rename the old
    // file is untouched.
    if (!fd.reset()) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return fail("close failed");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return fail("rename failed");
    }
    // The rename has already succeeded, so trouble with this flush does not turn the result into a
    // failure.
    FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return true;
}

bool DiskFiles::move(const std::string& from, const std::string& to, Folder folder, std::string* error) {
    const std::string source = path(from, folder), target = path(to, folder);
    // The kernel checks and renames in one step, so a file that appears at the target meanwhile is
    // not overwritten; that case comes back as EEXIST.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (error)
            *error =
                (errno == EEXIST ? std::string("already there: ") + target
                                 : "cannot rename " + source + " to " + target + ": " + std::strerror(errno));
        return false;
    }
    syncFolder(parentOf(target));
    // A move within one folder needs a single flush; otherwise the folder that gained the name is
    // flushed before the one that lost it.
    if (parentOf(source) != parentOf(target)) syncFolder(parentOf(source));
    return true;
}

bool DiskFiles::makeFolder(const std::string& name, Folder folder) {
    if (!FolderFiles::makeFolder(name, folder)) return false;
    syncFolder(parentOf(path(name, folder)));
    return true;
}

bool DiskFiles::remove(const std::string& name, Folder folder) {
    const bool gone = FolderFiles::remove(name, folder);
    syncFolder(parentOf(path(name, folder)));
    return gone;
}

DiskFiles::DiskFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : FolderFiles(std::move(resourceDir), std::move(documentsDir), std::move(temporaryDir)) {
    // Errors land in `ec` and are dropped, so a folder that cannot be made does not throw here.
    std::error_code ec;
    std::filesystem::create_directories(dir(Folder::Documents), ec);
    std::filesystem::create_directories(dir(Folder::Temporary), ec);
}

std::optional<std::string> DiskFiles::read(const std::string& name, Folder folder) const {
    std::error_code ec;
    std::string p = path(name, folder);
    if (std::filesystem::is_directory(p, ec)) return std::nullopt;
    return readWholeFile(p);
}

bool DiskFiles::exists(const std::string& name, Folder folder) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(name, folder), ec);
}

bool DiskFiles::writeAtomic(const std::string& name, Folder folder, const std::string& content,
                            std::string* error, Access access) {
    return writeFileAtomic(path(name, folder), content, error, access);
}

PrivateRead DiskFiles::readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) {
    PrivateRead out;
    // A symbolic link as the last part of the path makes the open fail, which is reported as
    // Unreadable rather than Missing.
    FileDescriptor fd(::open(path(name, folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        out.status = errno == ENOENT ? PrivateRead::Status::Missing : PrivateRead::Status::Unreadable;
        return out;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        out.status = PrivateRead::Status::Unreadable;
        return out;
    }
    // Mode 0644 leaves 044 under the mask, so the file is set to 0600; `tightened` is true only if
    // that worked. Mode 0600 leaves 0 and nothing changes.
    if ((info.st_mode & kGroupAndOthers) != 0) out.tightened = ::fchmod(fd.get(), kOwnerOnly) == 0;
    // Sized to the limit so that read can fill it directly, then cut to what arrived. Bytes beyond
    // maxBytes are not read, and the status is still Ok.
    out.content.resize(maxBytes);
    std::size_t size = 0;
    while (size < maxBytes) {
        const ssize_t n = ::read(fd.get(), out.content.data() + size, maxBytes - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Clearing a string only resets its length, so the private bytes read so far are
            // overwritten first.
            std::fill(out.content.begin(), out.content.end(), '\0');
            out.content.clear();
            out.status = PrivateRead::Status::Unreadable;
            return out;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    out.content.resize(size);
    out.status = PrivateRead::Status::Ok;
    return out;
}

std::string DiskFiles::setAside(const std::string& name, Folder folder, const std::string& suffix) {
    std::string from = path(name, folder);
    for (int i = 0; i < 1000; ++i) {
        // With the suffix ".bad" the names tried are "a.json.bad", "a.json.bad.1" and so on up to
        // ".999". An empty result means that all were taken or the rename failed.
        std::string to = from + suffix + (i ? "." + std::to_string(i) : "");
        std::error_code ec;
        if (std::filesystem::exists(to, ec)) continue;
        if (::rename(from.c_str(), to.c_str()) == 0) return to;
        return {};
    }
    return {};
}

int DiskFiles::removeInterruptedWrites(Folder folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, because the loop ends on `ec`: one file that cannot be examined
        // or removed must not stop the rest. Subfolders are not entered.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || !isInterruptedWrite(it->path().filename().string())) continue;
        if (std::filesystem::remove(it->path(), fileEc)) ++removed;
    }
    return removed;
}

}  // namespace engine
