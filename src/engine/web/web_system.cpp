/*
 * Fills a SystemInfo from the JSON the page reports, and passes Back handling and random bytes on
 * to the browser. Each reported field replaces the fallback's value only if it has the right type
 * and a usable value, so a partial answer still gives a complete result.
 */
#include "engine/web/web_system.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/web/js_bridge.h"

namespace engine {

SystemInfo browserSystemInfo(const SystemInfo& fallback) {
    SystemInfo info = fallback;
    // Owns the malloc'd text, so each return below frees it.
    std::unique_ptr<char, decltype(&std::free)> text(wl_system_info(), &std::free);
    if (!text) return info;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object, and
    // the fallback is returned.
    auto j = nlohmann::json::parse(text.get(), nullptr, false);
    if (!j.is_object()) return info;
    auto str = [&](const char* key, std::string& out) {
        if (j.contains(key) && j[key].is_string() && !j[key].get<std::string>().empty())
            out = j[key].get<std::string>();
    };
    auto num = [&](const char* key, int& out) {
        if (j.contains(key) && j[key].is_number_integer() && j[key].get<int>() > 0) out = j[key].get<int>();
    };
    str("platform", info.platform);
    str("model", info.model);
    str("deviceName", info.deviceName);
    str("language", info.languagePreference);
    str("country", info.country);
    num("pixelWidth", info.pixelWidth);
    num("pixelHeight", info.pixelHeight);
    if (j.contains("safeInsets") && j["safeInsets"].is_array() && j["safeInsets"].size() == 4) {
        float v[4] = {};
        bool good = true;
        // All four insets count or none: [0, 47, 0, 34] is taken, while one negative entry leaves
        // the fallback's insets.
        for (int i = 0; i < 4; ++i) {
            const auto& n = j["safeInsets"][i];
            good = good && n.is_number() && n.get<float>() >= 0;
            if (good) v[i] = n.get<float>();
        }
        if (good) info.safeInsets = {v[0], v[1], v[2], v[3]};
    }
    if (j.contains("androidApiLevel") && j["androidApiLevel"].is_number_integer())
        info.androidApiLevel = j["androidApiLevel"].get<int>();
    return info;
}

void WebSystem::setBackTaken(bool taken) {
    FixedSystem::setBackTaken(taken);
    wl_system_back_taken(taken ? 1 : 0);
}

bool WebSystem::randomBytes(unsigned char* out, std::size_t size) {
    // getentropy() draws on the browser's crypto.getRandomValues, at most kChunk bytes a call.
    constexpr std::size_t kChunk = 256;
    // 600 bytes are fetched as 256, 256 and 88. On failure `out` may be partly filled and must not
    // be used; size 0 succeeds without a call.
    for (std::size_t got = 0; got < size;) {
        const std::size_t n = std::min(kChunk, size - got);
        if (::getentropy(out + got, n) != 0) return false;
        got += n;
    }
    return true;
}

}  // namespace engine
