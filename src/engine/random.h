#pragma once
// The app's pseudo-random generator: seeded from the clock in whole seconds, or fixed for tests.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    void seed(std::uint64_t s) { gen_.seed(static_cast<std::mt19937::result_type>(s ^ (s >> 32))); }
    // Whole number from lo to hi, both included, without modulo bias.
    int integer(int lo, int hi) {
        if (hi <= lo) return lo;
        std::uint32_t range = static_cast<std::uint32_t>(hi - lo) + 1u;
        std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % range);
        std::uint32_t v;
        do v = static_cast<std::uint32_t>(gen_());
        while (v >= limit);
        return lo + static_cast<int>(v % range);
    }
    // Real number from 0 (included) to 1 (excluded).
    double real() { return static_cast<double>(gen_() >> 5) / static_cast<double>(1u << 27); }

private:
    std::mt19937 gen_{5489u};
};

}  // namespace engine
