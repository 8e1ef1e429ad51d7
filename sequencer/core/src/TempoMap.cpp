// Tick <-> song time conversion.

#include "orbelo/sequencer/Song.h"

#include <algorithm>

namespace orbelo::seq {
namespace {

using Wide = __int128;

// Clamps a 128-bit result into [0, limit]; the wide type keeps products like tick times 1,000,000
// from overflowing first.
std::int64_t clampWide(Wide v, std::int64_t limit) {
    if (v > limit)
        return limit;
    if (v < 0)
        return 0;
    return static_cast<std::int64_t>(v);
}

// Upper bound for tickAt results.
constexpr std::int64_t kMaxTick = std::int64_t{1} << 62;

} // namespace

// A ppq of zero or below falls back to 96 ticks per quarter.
TempoMap TempoMap::musical(int ppq) {
    TempoMap m;
    m.ppq_ = ppq > 0 ? ppq : 96;
    return m;
}

TempoMap TempoMap::smpte(int fps, int ticksPerFrame) {
    TempoMap m;
    if (ticksPerFrame <= 0)
        ticksPerFrame = 40;
    // Ticks per second are kept as a fraction; e.g. fps 29 with 30 ticks per frame gives 89910/100
    // = 899.1 ticks a second.
    if (fps == 29) { // 29.97 frames a second
        m.ticksPerSecondNum_ = std::int64_t{2997} * ticksPerFrame;
        m.ticksPerSecondDen_ = 100;
    } else {
        m.ticksPerSecondNum_ = std::int64_t{fps > 0 ? fps : 25} * ticksPerFrame;
        m.ticksPerSecondDen_ = 1;
    }
    return m;
}

// Depends on segments_ holding at least one segment and on calls coming in tick order: a change at
// or before the last segment's tick replaces that segment's tempo instead of adding one.
void TempoMap::addTempo(std::int64_t tick, std::uint32_t microsPerQuarter) {
    if (microsPerQuarter == 0)
        return;
    // The time is computed before the new segment exists, so it reflects the tempo in force up to
    // this tick.
    const SongMicros time = timeAt(tick);
    Segment& last = segments_.back();
    if (tick <= last.tick) {
        last.microsPerQuarter = microsPerQuarter;
        return;
    }
    segments_.push_back({tick, time, microsPerQuarter});
}

// Musical time adds the elapsed ticks of the last segment at or before tick; e.g. 480 ppq at
// 500000 µs per quarter, tick 960 from a segment at tick 0 gives 1,000,000 µs.
SongMicros TempoMap::timeAt(std::int64_t tick) const {
    if (tick <= 0)
        return 0;
    if (isSmpte())
        return clampWide(Wide{tick} * 1'000'000 * ticksPerSecondDen_ / ticksPerSecondNum_,
                         kMaxSongMicros);
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::int64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *std::prev(it);
    return clampWide(Wide{s.time} + Wide{tick - s.tick} * s.microsPerQuarter / ppq_,
                     kMaxSongMicros);
}

// The inverse of timeAt, rounding down to whole ticks and clamping to kMaxTick.
std::int64_t TempoMap::tickAt(SongMicros time) const {
    if (time <= 0)
        return 0;
    if (isSmpte())
        return clampWide(Wide{time} * ticksPerSecondNum_ / (Wide{1'000'000} * ticksPerSecondDen_),
                         kMaxTick);
    auto it = std::upper_bound(segments_.begin(), segments_.end(), time,
                               [](SongMicros t, const Segment& s) { return t < s.time; });
    const Segment& s = *std::prev(it);
    return clampWide(Wide{s.tick} + Wide{time - s.time} * ppq_ / s.microsPerQuarter, kMaxTick);
}

// A time before the first segment's time gets the first segment's tempo.
std::uint32_t TempoMap::tempoAt(SongMicros time) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), time,
                               [](SongMicros t, const Segment& s) { return t < s.time; });
    if (it == segments_.begin())
        return segments_.front().microsPerQuarter;
    return std::prev(it)->microsPerQuarter;
}

} // namespace orbelo::seq
