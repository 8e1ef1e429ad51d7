#pragma once
// Waiting in real time for something another process or thread does (a sound server, an
// output's own thread): polled, with a deadline, never a fixed sleep.

#include <chrono>
#include <thread>

namespace orbelo::testsupport {

// True as soon as `done()` holds; false when it still does not after `limit`.
template <class F> bool waitFor(F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace orbelo::testsupport
