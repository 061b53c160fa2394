#pragma once
#include <string>

namespace wordlark {

// The interface language for a system language preference ("en-US", "zh-Hant-TW", "zh_TW", ...): plain,
// case-sensitive substring tests in a fixed order; anything that is neither Chinese nor English gets
// traditional Chinese.
std::string chooseLanguage(const std::string& preference);

}  // namespace wordlark
