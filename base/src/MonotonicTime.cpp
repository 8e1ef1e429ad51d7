/*
 * Reads the given clock with clock_gettime as one nanosecond count.
 */
#include "orbelo/base/MonotonicTime.h"

namespace orbelo::base {

std::int64_t clockNs(clockid_t id) {
    timespec ts{};
    ::clock_gettime(id, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

} // namespace orbelo::base
