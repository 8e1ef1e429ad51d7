#pragma once
// The time base of the engine. Production uses CLOCK_MONOTONIC; tests and offline renders
// step a manual clock.

#include "orbelo/sequencer/MidiSink.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orbelo::seq {

class Clock {
public:
    virtual ~Clock() = default;

    virtual Nanos now() const = 0;

    // Blocks until now() >= deadline or until `wake` is notified; spurious returns are
    // allowed, the caller re-checks. `lock` holds the mutex `wake` is used with.
    virtual void waitUntil(Nanos deadline, std::condition_variable& wake,
                           std::unique_lock<std::mutex>& lock) const = 0;
};

// CLOCK_MONOTONIC (std::chrono::steady_clock on Linux); waits are absolute deadlines.
class MonotonicClock final : public Clock {
public:
    Nanos now() const override;
    void waitUntil(Nanos deadline, std::condition_variable& wake,
                   std::unique_lock<std::mutex>& lock) const override;
};

// A clock that moves only when told to. A thread waiting on it polls every millisecond of
// real time, so a threaded engine on a manual clock still follows set()/advance().
class ManualClock final : public Clock {
public:
    explicit ManualClock(Nanos start = 0) : now_(start) {}

    Nanos now() const override { return now_.load(std::memory_order_acquire); }
    void waitUntil(Nanos deadline, std::condition_variable& wake,
                   std::unique_lock<std::mutex>& lock) const override;

    void set(Nanos t) { now_.store(t, std::memory_order_release); }
    void advance(Nanos d) { now_.fetch_add(d, std::memory_order_acq_rel); }

private:
    std::atomic<Nanos> now_;
};

constexpr Nanos kNanosPerMs = 1'000'000;
constexpr Nanos kNanosPerUs = 1'000;

} // namespace orbelo::seq
