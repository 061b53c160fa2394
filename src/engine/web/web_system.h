#pragma once
// What the browser tells about the device: platform and model from the user agent ("iPhone", "iPad",
// the Android model name), the canvas's size in device pixels (portrait), the language preference, and a
// device name and country as the desktop gives them.
#include "engine/ports/system.h"

namespace engine {

// Reads the browser's answers once; `fallback` fills what the browser does not tell.
SystemInfo browserSystemInfo(const SystemInfo& fallback = {});

}  // namespace engine
