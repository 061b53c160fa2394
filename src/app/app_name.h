#pragma once
// What Wordlark calls itself: the window's title, the program in console hints, and the device's name
// (the player's default name) until the platform gives one of its own.
#include "engine/ports/system.h"

namespace wordlark {

inline constexpr const char* kAppName = "Wordlark";

inline engine::SystemInfo wordlarkSystemInfo() {
    engine::SystemInfo info;
    info.appName = kAppName;
    info.deviceName = kAppName;
    return info;
}

}  // namespace wordlark
