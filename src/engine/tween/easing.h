/*
 * Maps linear progress to eased progress along one of four curves, with the ends held at exactly 0
 * and 1.
 */
#pragma once
#include <cmath>

namespace engine {

enum class Easing { Linear, InOutQuad, InOutExpo, OutQuad };

// Progress p in 0..1 to eased progress.
inline double ease(Easing e, double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    switch (e) {
        case Easing::Linear:
            return p;
        case Easing::InOutQuad:
            return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
        case Easing::OutQuad:
            return 1 - (1 - p) * (1 - p);
        case Easing::InOutExpo:
            // Gives 0.015625 at p = 0.25. Near p = 0 it approaches about 0.0005, not 0, so the
            // early returns supply the exact ends.
            return p < 0.5 ? 0.5 * std::pow(2.0, 20 * p - 10) : 1 - 0.5 * std::pow(2.0, -20 * p + 10);
    }
    return p;
}

}  // namespace engine
