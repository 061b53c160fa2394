#include "net/player_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace wordlark {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr const char* kRandomDevice = "/dev/urandom";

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
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool readFully(int fd, unsigned char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFully(int fd, std::string_view data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

bool randomBytes(unsigned char* out, std::size_t size) {
    // getentropy() reads the system's random source (the kernel's, or the browser's in the web build), at
    // most kEntropyChunk bytes a call.
    constexpr std::size_t kEntropyChunk = 256;
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = std::min(kEntropyChunk, size - got);
        if (::getentropy(out + got, n) != 0) break;
        got += n;
    }
    if (got == size) return true;
    // Kernels without a random system call: the random device.
    FileDescriptor device(::open(kRandomDevice, O_RDONLY | O_CLOEXEC));
    return device.valid() && readFully(device.get(), out, size);
}

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool isWellFormedPlayerKey(std::string_view key) {
    return key.size() == kPlayerKeyLength && key.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::optional<std::string> newPlayerKey() {
    std::array<unsigned char, kPlayerKeyBytes> bytes{};
    if (!randomBytes(bytes.data(), bytes.size())) return std::nullopt;
    std::string key;
    key.reserve(kPlayerKeyLength);
    for (const unsigned char b : bytes) {
        key.push_back(kHexDigits[b >> 4]);
        key.push_back(kHexDigits[b & 0x0F]);
    }
    bytes.fill(0);
    return key;
}

PlayerKeyFile::Loaded PlayerKeyFile::load() const {
    Loaded loaded;
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        loaded.status = errno == ENOENT ? Status::Missing : Status::Unreadable;
        return loaded;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        loaded.status = Status::Unreadable;
        return loaded;
    }
    if ((info.st_mode & kGroupAndOthers) != 0) loaded.tightened = ::fchmod(fd.get(), kOwnerOnly) == 0;

    // One byte more than a key and its newline tells a longer file apart.
    std::array<char, kPlayerKeyLength + 2> buffer{};
    std::size_t size = 0;
    while (size < buffer.size()) {
        const ssize_t n = ::read(fd.get(), buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            loaded.status = Status::Unreadable;
            return loaded;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    std::string_view text(buffer.data(), size);
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (!isWellFormedPlayerKey(text)) {
        loaded.status = Status::Malformed;
    } else {
        loaded.status = Status::Ok;
        loaded.key = text;
    }
    buffer.fill('\0');
    return loaded;
}

bool PlayerKeyFile::save(std::string_view key, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!isWellFormedPlayerKey(key)) return fail("not a well-formed player key");

    std::string temporary = path_ + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) return fail(reason("cannot create a temporary file"));
    auto discard = [&](const char* what) {
        std::string why = reason(what);
        fd.reset();
        ::unlink(temporary.c_str());
        return fail(std::move(why));
    };
    if (::fchmod(fd.get(), kOwnerOnly) != 0) return discard("cannot make the file private");
    if (!writeFully(fd.get(), key)) return discard("write failed");
    if (::fsync(fd.get()) != 0) return discard("flush failed");
    if (!fd.reset()) {
        ::unlink(temporary.c_str());
        return fail(reason("close failed"));
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::string why = reason("rename failed");
        ::unlink(temporary.c_str());
        return fail(std::move(why));
    }
    std::string folder = std::filesystem::path(path_).parent_path().string();
    if (folder.empty()) folder = ".";
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

}  // namespace wordlark
