#pragma once
// Test names for table rows: "photo cut short" becomes "PhotoCutShort".
#include <cctype>
#include <string>
#include <string_view>

namespace rankd::test {

inline std::string caseName(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name.push_back(wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

// For INSTANTIATE_TEST_SUITE_P over rows with a `what` member.
inline constexpr auto kNameFromWhat = [](const auto& info) { return caseName(info.param.what); };

}  // namespace rankd::test
