/*
 * Measures and loads the interleaved 16-bit stereo audio that the synthesizer tests check: readWav
 * turns a rendered file into samples, and peak and firstAbove scan both channels of each frame.
 */
#include "TestAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orbelo::out::test {

int peak(std::span<const std::int16_t> stereo, std::int64_t from, std::int64_t to) {
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    from = std::clamp<std::int64_t>(from, 0, frames);
    // Clamping keeps the range inside the audio: with 2 frames, [-5, 3) scans [0, 2), and a range
    // that ends before it starts scans nothing and gives 0.
    to = std::clamp<std::int64_t>(to, from, frames);
    int p = 0;
    for (auto i = from * 2; i < to * 2; ++i) {
        p = std::max(p, std::abs(static_cast<int>(stereo[static_cast<std::size_t>(i)])));
    }
    return p;
}

std::int64_t firstAbove(std::span<const std::int16_t> stereo, std::int64_t from, int threshold) {
    for (auto i = std::max<std::int64_t>(from, 0) * 2; i < static_cast<std::int64_t>(stereo.size());
         ++i) {
        if (std::abs(static_cast<int>(stereo[static_cast<std::size_t>(i)])) > threshold) {
            // The index i counts samples, so a hit on the right channel at index 7 reports frame
            // 3.
            return i / 2;
        }
    }
    return -1;
}

std::vector<std::int16_t> readWav(const std::string& path, int* sampleRate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) {
        return {};
    }
    if (sampleRate) {
        std::uint32_t rate = 0;
        std::memcpy(&rate, bytes.data() + 24, 4);
        *sampleRate = static_cast<int>(rate);
    }
    // The sample count comes from the file's size, not the header's data size, and an odd last
    // byte is dropped; the rate above is copied from offset 24 in host byte order.
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    }
    return samples;
}

} // namespace orbelo::out::test
