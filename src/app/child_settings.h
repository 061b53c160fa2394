#pragma once
// What the grown-ups set for one child, kept in the child's own folder and applied as soon as it changes:
// the music when the menu starts (the menu's sound toggle writes it too), the spoken quiz words, the quiz
// clock, adverts, and the interface language.
#include <nlohmann/json.hpp>
#include <string>

namespace wordlark {

inline constexpr const char* kChildSettingsFile = "settings.json";

// The quiz clock in seconds; 0 is no clock at all.
inline constexpr int kQuizClockDefault = 30;
inline constexpr int kQuizClockRelaxed = 60;
inline constexpr int kQuizClockOff = 0;

// "device": the language the device asks for, chosen as at start-up; otherwise one of the three codes.
inline constexpr const char* kFollowDevice = "device";

struct ChildSettings {
    bool music = true;
    bool speakQuizWords = true;
    int quizClockSeconds = kQuizClockDefault;
    bool adverts = true;
    std::string language = kFollowDevice;

    bool operator==(const ChildSettings&) const = default;

    nlohmann::json toJson() const;
    // Unknown keys are ignored; a value of the wrong type or out of range keeps its default and is named
    // in `problems` (comma separated).
    static ChildSettings fromJson(const nlohmann::json& j, std::string* problems = nullptr);
};

// The interface language these settings give on a device whose preference chose `deviceLang`.
std::string interfaceLanguage(const ChildSettings& s, const std::string& deviceLang);

}  // namespace wordlark
