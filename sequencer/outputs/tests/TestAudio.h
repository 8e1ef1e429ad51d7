#pragma once
// Measures on interleaved 16-bit stereo audio, for the synthesizer tests.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbelo::out::test {

// Largest absolute sample in frames [from, to).
int peak(std::span<const std::int16_t> stereo, std::int64_t from, std::int64_t to);
// First frame at or after `from` whose sample exceeds `threshold`, or -1.
std::int64_t firstAbove(std::span<const std::int16_t> stereo, std::int64_t from, int threshold);
// Reads the samples of a 16-bit stereo WAV file (44-byte header); empty on failure.
std::vector<std::int16_t> readWav(const std::string& path, int* sampleRate = nullptr);

} // namespace orbelo::out::test
