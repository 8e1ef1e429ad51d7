#pragma once
// A dense test piece: 16 channels of 32nd notes, tempo changing every bar.

#include <cstdint>
#include <vector>

namespace orbelo::seq::bench {

// A format-1 file of 16 tracks (one channel each) lasting about `seconds`; each channel's
// notes are offset by a few ticks so deadlines spread instead of all falling together.
std::vector<std::uint8_t> denseSong(double seconds);

} // namespace orbelo::seq::bench
