#include "screens/vocabulary/card.h"

namespace wordlark {

namespace {

// Words of this many letters or more get the small circles.
constexpr int kLongWord = 8;
constexpr float kSmallCircle = 24, kSmallSpacing = 26, kSmallShift = 40;
constexpr float kLargeCircle = 30, kLargeSpacing = 32;
constexpr float kPerLetterShift = 20;
constexpr float kRowAboveBottom = 180;

}  // namespace

SlotGeometry slotGeometry(int n, float W, float H) {
    const float shift = W / 2 - kPerLetterShift * static_cast<float>(n);
    const float y = H - kRowAboveBottom;
    if (n >= kLongWord) return {kSmallCircle, kSmallSpacing, shift + kSmallShift, y};
    return {kLargeCircle, kLargeSpacing, shift, y};
}

}  // namespace wordlark
