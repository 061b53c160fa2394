/*
 * Fills a buffer with random bytes from the kernel call, falling back to the random device when
 * that call fails.
 */
#include "engine/sdl/desktop_system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

constexpr const char* kRandomDevice = "/dev/urandom";

// A single read may return less than asked, so it repeats until the buffer is full; end of file or
// an error gives false.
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

}  // namespace

bool DesktopSystem::randomBytes(unsigned char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::getrandom(out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == size) return true;
    // Kernels without getrandom(): the random device.
    const int device = ::open(kRandomDevice, O_RDONLY | O_CLOEXEC);
    if (device < 0) return false;
    // Starts again at the front of the buffer, overwriting bytes a partly successful getrandom()
    // left. On false the buffer's content must not be used.
    const bool ok = readFully(device, out, size);
    ::close(device);
    return ok;
}

}  // namespace engine
