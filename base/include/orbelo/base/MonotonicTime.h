#pragma once
// Reading the system's clocks in nanoseconds.

#include <cstdint>

#include <time.h>

namespace orbelo::base {

// Nanoseconds of a clock_gettime clock (CLOCK_MONOTONIC, CLOCK_MONOTONIC_RAW, ...).
std::int64_t clockNs(clockid_t id);

// Nanoseconds of CLOCK_MONOTONIC, the clock std::chrono::steady_clock reads on Linux: never
// set back, not counting suspend.
inline std::int64_t monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

} // namespace orbelo::base
