#include "screens/vocabulary/card.h"

namespace wordlark {

namespace {

// Words of this many letters or more get the small circles.
constexpr int kLongWord = 8;
constexpr float kSmallCircle = 24, kSmallSpacing = 26;
constexpr float kLargeCircle = 30, kLargeSpacing = 32;
constexpr float kRowAboveBottom = 180;

}  // namespace

// The row is centred on the screen: its middle, half way between the first and the last circle, is W/2.
// The longest words of the lists (twelve letters on the small circles) still fit a screen 320 wide.
SlotGeometry slotGeometry(int n, float W, float H) {
    const bool small = n >= kLongWord;
    const float size = small ? kSmallCircle : kLargeCircle;
    const float spacing = small ? kSmallSpacing : kLargeSpacing;
    const float x0 = W / 2 - spacing * static_cast<float>(n + 1) / 2;
    return {size, spacing, x0, H - kRowAboveBottom};
}

}  // namespace wordlark
