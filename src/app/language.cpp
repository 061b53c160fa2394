/*
 * Maps a system language preference to one of three interface languages, and any language string
 * to one of two Chinese glyph forms, keeping no state.
 */
#include "app/language.h"

namespace wordlark {

std::string chooseLanguage(const std::string& pref) {
    auto has = [&](const char* s) { return pref.find(s) != std::string::npos; };
    if (has("zh-Hant") || has("zh-HK") || has("zh_HK") || has("zh_TW")) return "zh-Hant";
    if (has("zh-Hans")) return "zh-Hans";
    if (has("en")) return "en";
    return "zh-Hant";
}

std::string chineseFormOf(const std::string& lang) { return lang == "zh-Hans" ? "zh-Hans" : "zh-Hant"; }

}  // namespace wordlark
