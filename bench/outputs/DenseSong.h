#pragma once
// A dense piece made by hand for the synthesizer benchmarks (no file reader needed): the
// same events are played through our synthesizer and written as a Standard MIDI File for
// the fluidsynth program to play.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace orbelo::bench {

struct TimedMessage {
    std::int64_t ms;
    std::vector<std::uint8_t> bytes;
};

// `seconds` of `channels` (at most 9) melodic channels in three-note chords on eighths at
// 150 bpm, with running sixteenths on the drums: about 150 notes a second with all 9.
inline std::vector<TimedMessage> denseSong(int seconds, int channels = 9) {
    std::vector<TimedMessage> song;
    const int programs[] = {0, 24, 33, 48, 56, 65, 73, 81, 89};
    channels = std::clamp(channels, 1, 9);
    for (int ch = 0; ch < channels; ++ch) {
        song.push_back(
            {0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(programs[ch])}});
    }
    const int eighth = 200;
    for (int t = 0; t < seconds * 1000; t += eighth) {
        const int step = t / eighth;
        for (int ch = 0; ch < channels; ++ch) {
            const int root = 48 + (step * 5 + ch * 3) % 24;
            for (int k : {0, 4, 7}) {
                const auto note = static_cast<std::uint8_t>(root + k);
                song.push_back({t, {static_cast<std::uint8_t>(0x90 | ch), note, 90}});
                song.push_back({t + eighth - 20, {static_cast<std::uint8_t>(0x80 | ch), note, 0}});
            }
        }
        for (int s = 0; s < 2; ++s) {
            const int when = t + s * eighth / 2;
            const std::uint8_t drum = s == 0 ? 36 : 42;
            song.push_back({when, {0x99, drum, 110}});
            song.push_back({when + 50, {0x89, drum, 0}});
        }
    }
    std::stable_sort(song.begin(), song.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.ms < b.ms; });
    return song;
}

// Writes `song` as a format-0 file with 1 tick = 1 ms (division 500, tempo 500000 us).
inline bool writeMidiFile(const std::string& path, const std::vector<TimedMessage>& song) {
    std::vector<std::uint8_t> track;
    auto varLen = [&](std::uint32_t v) {
        std::uint8_t buf[5];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7) {
            buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
        }
        while (n) {
            track.push_back(buf[--n]);
        }
    };
    varLen(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    std::int64_t last = 0;
    for (const auto& m : song) {
        varLen(static_cast<std::uint32_t>(m.ms - last));
        last = m.ms;
        track.insert(track.end(), m.bytes.begin(), m.bytes.end());
    }
    varLen(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::ofstream out(path, std::ios::binary);
    const std::uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const std::uint32_t n = static_cast<std::uint32_t>(track.size());
    const std::uint8_t len[] = {'M',
                                'T',
                                'r',
                                'k',
                                static_cast<std::uint8_t>(n >> 24),
                                static_cast<std::uint8_t>(n >> 16),
                                static_cast<std::uint8_t>(n >> 8),
                                static_cast<std::uint8_t>(n)};
    out.write(reinterpret_cast<const char*>(len), sizeof len);
    out.write(reinterpret_cast<const char*>(track.data()),
              static_cast<std::streamsize>(track.size()));
    return static_cast<bool>(out);
}

} // namespace orbelo::bench
