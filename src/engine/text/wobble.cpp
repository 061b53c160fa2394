// The course of the per-character wobble (see Wobble in bitmap_font.h).
#include <cmath>

#include "engine/geometry.h"
#include "engine/text/bitmap_font.h"

namespace engine {

namespace {
// Each character runs a quarter swing behind the one on its left.
constexpr double kPhasePerCharacter = kPi / 2;
}  // namespace

WobblePose wobblePose(const Wobble& w, double tMs, size_t characterIndex) {
    const double swings = w.frequency > 0 ? tMs / w.frequency : 0.0;
    const double theta = 2 * kPi * swings - kPhasePerCharacter * static_cast<double>(characterIndex);
    const auto s = static_cast<float>(std::sin(theta));
    const auto c = static_cast<float>(std::cos(theta));
    const auto c2 = static_cast<float>(std::cos(2 * theta));
    WobblePose p;
    p.rotation = w.rotation * s;
    p.dx = w.x * s;
    p.dy = -w.y * std::fabs(c);
    p.xScale = 1 - w.xScale * c2;
    p.yScale = 1 + w.yScale * c2;
    return p;
}

}  // namespace engine
