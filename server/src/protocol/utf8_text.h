#pragma once
// Checks for text shown to other players: well-formed UTF-8 and nothing that controls the display.
#include <string_view>

namespace rankd {

// True when `text` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF) and holds no
// C0 or C1 control character, no DEL, no line or paragraph separator and no bidirectional override.
bool isDisplayableUtf8(std::string_view text);

}  // namespace rankd
