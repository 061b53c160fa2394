/*
 * Builds the settings of a run in layers: the built-in defaults, then the JSON file, then the
 * environment, each overriding the one before. A value that is absent or of the wrong type leaves
 * the layer below in force. The checks that hold for either source, on the consent, the time-out
 * and the base URL, come after the layer they must cover.
 */
#include "app/settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/ports/files.h"

namespace wordlark {

namespace {

// A variable set to the empty string counts as unset, so the environment cannot blank out a value
// from the file.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string home() { return envOr("HOME", "/tmp"); }

}  // namespace

// Strips every slash at the end before adding one: "x//" and "x" both give "x/", and an empty
// string gives "/".
std::string withTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/";
}

std::string Settings::defaultSettingsFile() {
    // With XDG_CONFIG_HOME unset and HOME at /h this is /h/.config/wordlark/settings.json.
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/wordlark/settings.json";
}
std::string Settings::defaultDocumentsDir() {
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/wordlark";
}
std::string Settings::defaultTemporaryDir() {
    return envOr("XDG_CACHE_HOME", home() + "/.cache") + "/wordlark";
}

Settings Settings::load(const std::string& file, std::string* warnings) {
    Settings s;
    auto warn = [&](const std::string& w) {
        if (warnings) *warnings += w + "\n";
    };
    if (!file.empty()) {
        if (auto text = engine::readWholeFile(file)) {
            // With exceptions off, a syntax error yields a discarded value. That is not an object
            // either, so broken JSON and a bare list both end in the warning below.
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (!j.is_object()) {
                warn("settings file " + file + " is not a JSON object; using defaults");
            } else {
                auto str = [&](const char* key, std::string& out) {
                    if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
                };
                str("ranking_url", s.rankingUrl);
                str("resources", s.resourceDir);
                str("documents", s.documentsDir);
                str("temporary", s.temporaryDir);
                if (j.contains("ads_enabled") && j["ads_enabled"].is_boolean())
                    s.adsEnabled = j["ads_enabled"].get<bool>();
                if (j.contains("ads_test_mode") && j["ads_test_mode"].is_boolean())
                    s.adsTestMode = j["ads_test_mode"].get<bool>();
                if (j.contains("speak_quiz_words") && j["speak_quiz_words"].is_boolean())
                    s.speakQuizWords = j["speak_quiz_words"].get<bool>();
                str("consent", s.consent);
                if (j.contains("consent_photo") && j["consent_photo"].is_boolean())
                    s.consentPhoto = j["consent_photo"].get<bool>();
                if (j.contains("network_timeout_ms") && j["network_timeout_ms"].is_number_integer())
                    s.networkTimeoutMs = j["network_timeout_ms"].get<long>();
                // The pointers let one loop fill the ids of both platforms in `s`; an id left out
                // keeps its default.
                for (auto [key, ids] : {std::pair{"android", &s.android}, std::pair{"ios", &s.ios}}) {
                    if (!j.contains(key) || !j[key].is_object()) continue;
                    const auto& o = j[key];
                    if (o.contains("app_id") && o["app_id"].is_string()) ids->appID = o["app_id"];
                    if (o.contains("banner_unit_id") && o["banner_unit_id"].is_string())
                        ids->bannerUnitID = o["banner_unit_id"];
                    if (o.contains("interstitial_unit_id") && o["interstitial_unit_id"].is_string())
                        ids->interstitialUnitID = o["interstitial_unit_id"];
                }
            }
        }
    }
    s.rankingUrl = envOr("WORDLARK_RANKING_URL", s.rankingUrl);
    s.documentsDir = envOr("WORDLARK_DOCUMENTS", s.documentsDir);
    s.resourceDir = envOr("WORDLARK_RESOURCES", s.resourceDir);
    s.temporaryDir = envOr("WORDLARK_TEMP", s.temporaryDir);
    std::string ads = envOr("WORDLARK_ADS", "");
    // Other spellings, such as "OFF", match neither line and leave the flag as it was.
    if (ads == "off" || ads == "0" || ads == "false") s.adsEnabled = false;
    if (ads == "on" || ads == "1" || ads == "true") s.adsEnabled = true;
    std::string speak = envOr("WORDLARK_SPEAK_QUIZ_WORDS", "");
    if (speak == "off" || speak == "0" || speak == "false") s.speakQuizWords = false;
    if (speak == "on" || speak == "1" || speak == "true") s.speakQuizWords = true;
    s.consent = envOr("WORDLARK_CONSENT", s.consent);
    // Runs after both sources are read. An unknown word is cleared, so it counts as no answer and
    // not as agreement.
    if (!s.consent.empty() && s.consent != "board" && s.consent != "device") {
        warn("the recorded consent \"" + s.consent + "\" is neither board nor device; a grown-up is asked");
        s.consent.clear();
    }
    std::string photo = envOr("WORDLARK_CONSENT_PHOTO", "");
    if (photo == "off" || photo == "0" || photo == "false") s.consentPhoto = false;
    if (photo == "on" || photo == "1" || photo == "true") s.consentPhoto = true;
    std::string timeout = envOr("WORDLARK_NETWORK_TIMEOUT_MS", "");
    if (!timeout.empty()) {
        char* end = nullptr;
        long v = std::strtol(timeout.c_str(), &end, 10);
        // The whole text must be a number: "500ms" stops at the m and is turned down, as are "0"
        // and "-5".
        if (end && *end == 0 && v > 0)
            s.networkTimeoutMs = v;
        else
            warn("WORDLARK_NETWORK_TIMEOUT_MS is not a positive number; keeping " +
                 std::to_string(s.networkTimeoutMs));
    }
    // The file may hold zero or a negative number, which passes the integer check above; this puts
    // the default back.
    if (s.networkTimeoutMs <= 0) s.networkTimeoutMs = 15000;
    // Done last, so a URL from the file, the environment or the default ends the same way.
    s.rankingUrl = withTrailingSlash(s.rankingUrl);
    return s;
}

}  // namespace wordlark
