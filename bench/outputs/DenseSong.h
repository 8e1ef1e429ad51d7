#pragma once
// A dense piece made by hand for the synthesizer benchmarks (no file reader needed): the
// same events are played through our synthesizer and written as a Standard MIDI File for
// the fluidsynth program to play.

#include "orbelo/smf/Writer.h"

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
    smf::TrackWriter track;
    track.tempo(0, 500000);
    for (const auto& m : song)
        track.event(m.ms, m.bytes);
    const smf::Bytes file = smf::file(0, 500, {track.body()});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace orbelo::bench
