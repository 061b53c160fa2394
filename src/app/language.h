#pragma once
#include <string>

namespace wordlark {

// The interface language for a system language preference ("en-US", "zh-Hant-TW", "zh_TW", ...): plain,
// case-sensitive substring tests in a fixed order; anything that is neither Chinese nor English gets
// traditional Chinese.
std::string chooseLanguage(const std::string& preference);

// The Chinese glyph form ("zh-Hans" or "zh-Hant") texts take in an interface language.
std::string chineseFormOf(const std::string& lang);

}  // namespace wordlark
