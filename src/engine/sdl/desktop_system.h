#pragma once
// The system port on a desktop or a headless run: fixed answers about the device, and the kernel's
// random source.
#include "engine/ports/system.h"

namespace engine {

class DesktopSystem : public FixedSystem {
public:
    using FixedSystem::FixedSystem;
    bool randomBytes(unsigned char* out, std::size_t size) override;
};

}  // namespace engine
