#include "orbelo/sequencer/Clock.h"

#include "orbelo/base/MonotonicTime.h"

#include <chrono>

namespace orbelo::seq {

// libstdc++'s steady_clock is CLOCK_MONOTONIC, and a condition variable waits on it with an
// absolute CLOCK_MONOTONIC deadline.
Nanos MonotonicClock::now() const {
    return base::monotonicNs();
}

void MonotonicClock::waitUntil(Nanos deadline, std::condition_variable& wake,
                               std::unique_lock<std::mutex>& lock) const {
    using namespace std::chrono;
    wake.wait_until(lock, steady_clock::time_point(nanoseconds(deadline)));
}

void ManualClock::waitUntil(Nanos deadline, std::condition_variable& wake,
                            std::unique_lock<std::mutex>& lock) const {
    if (now() < deadline)
        wake.wait_for(lock, std::chrono::milliseconds(1));
}

} // namespace orbelo::seq
