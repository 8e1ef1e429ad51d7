#include "orbelo/base/MonotonicTime.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace orbelo::base;

namespace {
std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// The engine waits on std::chrono::steady_clock for deadlines taken from monotonicNs(): the
// two must be one clock.
TEST(MonotonicTime, IsTheClockOfSteadyClock) {
    const std::int64_t a = steadyNs();
    const std::int64_t t = monotonicNs();
    const std::int64_t b = steadyNs();
    EXPECT_LE(a, t);
    EXPECT_LE(t, b);
    EXPECT_LE(t, monotonicNs());
}

TEST(MonotonicTime, ReadsOtherClocks) {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    const std::int64_t before = std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
    EXPECT_GE(clockNs(CLOCK_MONOTONIC_RAW), before);
}
