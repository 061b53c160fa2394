#pragma once
// What the machine gives the service: the cores it may run on and its file-descriptor budget.
#include <cstddef>

namespace rankd {

// Descriptors kept back from connections: the database, photos, the web folder, logs.
inline constexpr std::size_t kReservedDescriptors = 128;

// Raises the soft limit on open files to the hard limit; returns the limit now in force.
std::size_t raiseDescriptorLimit();
// The cores in this process's affinity mask (at least 1), so a service pinned with taskset runs one
// event thread per pinned core.
std::size_t usableCores();
// Large blocks (request bodies, photos) go straight to the system and back to it when freed, so
// that memory taken by a burst of big requests is given back once they end. The allocator would
// otherwise raise its own threshold after the first such block and keep the rest in its arenas.
void returnLargeBlocksToTheSystem();
// The connection cap that `descriptors` allow, leaving room for the 503 answers past it.
std::size_t connectionCapFor(std::size_t descriptors, std::size_t wanted);

}  // namespace rankd
