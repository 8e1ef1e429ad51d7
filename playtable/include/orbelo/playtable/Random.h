#pragma once
// The play table's pseudo-random source: uniform integers 0 .. 32767, seeded once.

#include <cstdint>

namespace orbelo::playtable {

inline constexpr std::uint32_t kDefaultSeed = 22400;

class Rand15 {
public:
    static constexpr int kMax = 32767;

    explicit Rand15(std::uint32_t seed = kDefaultSeed) : state_(seed) {}

    // The classic linear congruential recurrence, reduced to its 15 high-quality bits.
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }

private:
    std::uint32_t state_;
};

} // namespace orbelo::playtable
