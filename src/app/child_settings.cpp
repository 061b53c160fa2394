/*
 * Turns one child's settings into JSON and back, and settles which interface language they lead
 * to. Reading starts from the defaults and takes over only accepted values, so one bad entry does
 * not cost the others.
 */
#include "app/child_settings.h"

namespace wordlark {

namespace {

bool isInterfaceLanguage(const std::string& code) {
    return code == "en" || code == "zh-Hant" || code == "zh-Hans";
}

}  // namespace

nlohmann::json ChildSettings::toJson() const {
    return {{"music", music},
            {"speak_quiz_words", speakQuizWords},
            {"quiz_clock_seconds", quizClockSeconds},
            {"adverts", adverts},
            {"language", language}};
}

// {"music": 1, "language": "fr"} keeps both defaults and gives "music, language" in `problems`; an
// absent key is not reported.
ChildSettings ChildSettings::fromJson(const nlohmann::json& j, std::string* problems) {
    ChildSettings s;
    auto problem = [&](const char* key) {
        if (!problems) return;
        if (!problems->empty()) *problems += ", ";
        *problems += key;
    };
    // Anything but an object gives plain defaults and adds nothing to `problems`.
    if (!j.is_object()) return s;
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key)) return;
        if (j[key].is_boolean())
            out = j[key].get<bool>();
        else
            problem(key);
    };
    flag("music", s.music);
    flag("speak_quiz_words", s.speakQuizWords);
    flag("adverts", s.adverts);
    if (j.contains("quiz_clock_seconds")) {
        const auto& v = j["quiz_clock_seconds"];
        // -1 marks a value that is no integer: it matches none of 30, 60 and 0, whereas 0 would
        // switch the clock off.
        int n = v.is_number_integer() ? v.get<int>() : -1;
        if (n == kQuizClockDefault || n == kQuizClockRelaxed || n == kQuizClockOff)
            s.quizClockSeconds = n;
        else
            problem("quiz_clock_seconds");
    }
    if (j.contains("language")) {
        const auto& v = j["language"];
        std::string code = v.is_string() ? v.get<std::string>() : std::string();
        if (code == kFollowDevice || isInterfaceLanguage(code))
            s.language = code;
        else
            problem("language");
    }
    return s;
}

std::string interfaceLanguage(const ChildSettings& s, const std::string& deviceLang) {
    // "device" is not one of the three codes, so it ends in deviceLang.
    return isInterfaceLanguage(s.language) ? s.language : deviceLang;
}

}  // namespace wordlark
