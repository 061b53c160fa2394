#pragma once
// Deployment settings: the ranking service base URL, the advert ids per platform, whether adverts run,
// whether the quiz speaks its words, the network time-out and the folders. Read from a JSON settings file,
// then from environment variables; every value has a safe default for a local run.
#include <string>

namespace wordlark {

struct AdIds {
    std::string appID, bannerUnitID, interstitialUnitID;
};

struct Settings {
    std::string rankingUrl = "http://127.0.0.1:8642/";
    long networkTimeoutMs = 15000;
    bool adsEnabled = true;
    bool adsTestMode = false;
    bool speakQuizWords = true;  // the quiz says each question's word, for children who cannot read yet
    // A grown-up's answer recorded beforehand, for the headless program, the tour and the tests: "board"
    // (play on the ranking board), "device" (keep everything on this device) or empty (ask). It stands
    // only while the player record holds no answer of its own; `consentPhoto` lets the photo go too.
    std::string consent;
    bool consentPhoto = false;
    AdIds android{"wordlark-android-app", "wordlark-android-banner", "wordlark-android-interstitial"};
    AdIds ios{"wordlark-ios-app", "wordlark-ios-banner", "wordlark-ios-interstitial"};
    std::string resourceDir;   // empty: the shipped assets folder
    std::string documentsDir;  // empty: $XDG_DATA_HOME/wordlark (or ~/.local/share/wordlark)
    std::string temporaryDir;  // empty: $XDG_CACHE_HOME/wordlark (or ~/.cache/wordlark)

    // Reads `file` when it exists (unknown keys ignored, bad values reported in `warnings`), then the
    // environment: WORDLARK_RANKING_URL, WORDLARK_ADS (on/off), WORDLARK_SPEAK_QUIZ_WORDS (on/off),
    // WORDLARK_DOCUMENTS, WORDLARK_RESOURCES, WORDLARK_TEMP, WORDLARK_NETWORK_TIMEOUT_MS,
    // WORDLARK_CONSENT (board/device; the file's "consent") and WORDLARK_CONSENT_PHOTO (on/off; the
    // file's "consent_photo").
    static Settings load(const std::string& file, std::string* warnings = nullptr);
    static std::string defaultSettingsFile();
    static std::string defaultDocumentsDir();
    static std::string defaultTemporaryDir();
};

// Ensures a base URL ends in exactly one slash.
std::string withTrailingSlash(std::string url);

}  // namespace wordlark
