#pragma once
// What the browser tells about the device: platform and model from the user agent ("iPhone", "iPad",
// the Android model name), the canvas's size in device pixels (portrait), the language preference, and a
// device name and country as the desktop gives them.
#include "engine/ports/system.h"

namespace engine {

// Reads the browser's answers once; `fallback` fills what the browser does not tell.
SystemInfo browserSystemInfo(const SystemInfo& fallback = {});

// The system port in the browser: the answers above, the browser's cryptographic random source, and the
// browser's Back: the page keeps a history entry of its own while the screen shown takes Back, so that
// Back comes to the app (requestBack) there, and leaves the page elsewhere.
class WebSystem : public FixedSystem {
public:
    using FixedSystem::FixedSystem;
    bool randomBytes(unsigned char* out, std::size_t size) override;
    void setBackTaken(bool taken) override;
};

}  // namespace engine
