/*
 * Mounts a tmpfs of limited size over a fresh temporary folder, fills it through one file until a
 * write no longer succeeds, and frees the space again by unlinking that file.
 */
#include "support/tmpfs_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rankd::test {
namespace {
constexpr const char* kFiller = "filler";
}

TmpfsMount::TmpfsMount(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        whyNot_ = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    // A lazy detach works even while a file in the mount is still open. It runs before dir_ is
    // destroyed, so the folder is uncovered by then.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

std::size_t TmpfsMount::fill() {
    const int fd = ::open((dir_.path() / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const std::string block(4096, 'f');
    std::size_t written = 0;
    ssize_t n = 0;
    while ((n = ::write(fd, block.data(), block.size())) > 0) written += static_cast<std::size_t>(n);
    ::close(fd);
    return written;
}

void TmpfsMount::drain() { ::unlink((dir_.path() / kFiller).c_str()); }

}  // namespace rankd::test
