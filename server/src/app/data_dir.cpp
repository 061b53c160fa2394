/*
 * Creates the data folder and locks a file inside it for as long as the object lives. Each failing
 * step throws, so a constructed DataDir holds its lock.
 */
#include "app/data_dir.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace rankd {
namespace {
constexpr const char* kLockFileName = "rankd.lock";
constexpr mode_t kLockFileMode = 0600;
}  // namespace

DataDir::DataDir(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code error;
    std::filesystem::create_directories(root_, error);
    if (error) throw std::runtime_error("cannot create " + root_.string() + ": " + error.message());
    const std::filesystem::path lockFile = root_ / kLockFileName;
    lock_ = UniqueFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode));
    if (!lock_.valid())
        throw std::runtime_error("cannot open " + lockFile.string() + ": " + std::strerror(errno));
    // LOCK_NB fails at once instead of waiting for the holder. The kernel drops the lock when the
    // descriptor closes, even after a crash, so a leftover file blocks nobody.
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        throw std::runtime_error(errno == EWOULDBLOCK
                                     ? root_.string() + " is in use by another wordlark-rankd"
                                     : "cannot lock " + lockFile.string() + ": " + std::strerror(errno));
    }
}

}  // namespace rankd
