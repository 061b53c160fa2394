/*
 * Reads the system clock as whole seconds since 1970, dropping the fraction.
 */
#include "storage/player_store.h"

namespace rankd {

WallSeconds systemWallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace rankd
