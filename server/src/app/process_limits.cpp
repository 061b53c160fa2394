#include "app/process_limits.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace rankd {
namespace {

// Blocks from this size on are mapped on their own: a header block's buffers stay below it.
constexpr int kLargeBlockBytes = 256 * 1024;

}  // namespace

void returnLargeBlocksToTheSystem() {
#ifdef M_MMAP_THRESHOLD
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kReservedDescriptors;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20
                                           : static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

std::size_t connectionCapFor(std::size_t descriptors, std::size_t wanted) {
    // The front answers 503 to up to a quarter more than the cap, each holding a descriptor.
    const std::size_t spare = descriptors > kReservedDescriptors ? descriptors - kReservedDescriptors : 1;
    return std::max<std::size_t>(1, std::min(wanted, spare * 4 / 5));
}

}  // namespace rankd
