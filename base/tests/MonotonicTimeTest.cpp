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

namespace {
std::int64_t directNs(clockid_t id) {
    timespec ts{};
    ::clock_gettime(id, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}
} // namespace

// Each clock asked for is the clock read: its value lies between two direct reads of it. The
// wall clock is far from the monotonic ones, so reading the wrong clock cannot pass.
TEST(MonotonicTime, ReadsOtherClocks) {
    for (clockid_t id : {CLOCK_MONOTONIC_RAW, CLOCK_REALTIME, CLOCK_BOOTTIME}) {
        const std::int64_t before = directNs(id);
        const std::int64_t t = clockNs(id);
        const std::int64_t after = directNs(id);
        EXPECT_LE(before, t) << "clock " << id;
        EXPECT_LE(t, after) << "clock " << id;
    }
}
