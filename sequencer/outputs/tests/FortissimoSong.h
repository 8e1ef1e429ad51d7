#pragma once
// The loudest piece a General MIDI file asks for, as Standard MIDI File bytes: all 16
// channels at full volume and expression, with full reverb and chorus, striking four-note
// chords at velocity 127 four times a second (the drums: kick, snare and crash together),
// loud sustained instruments on the melodic channels. For the tests and the clip survey.

#include "orbelo/smf/Writer.h"

#include <cstdint>
#include <vector>

namespace orbelo::out::test {

// `seconds` of the piece, format 0, 1 tick = 1 ms.
inline std::vector<std::uint8_t> fortissimoSong(int seconds = 4) {
    smf::TrackWriter track;
    track.tempo(0, 500000); // 120 bpm: with division 500, 1 tick = 1 ms
    // Organs, brass, distorted guitar, saw lead, strings: sounds that stay at full level.
    const std::uint8_t programs[16] = {19, 61, 30, 81, 48, 56, 62, 16,
                                       29, 0,  80, 57, 50, 87, 18, 62};
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        const auto status = static_cast<std::uint8_t>(0xB0 | ch);
        track.event(0, {status, 7, 127});
        track.event(0, {status, 11, 127});
        track.event(0, {status, 91, 127});
        track.event(0, {status, 93, 127});
        if (ch != 9) {
            track.event(0, {static_cast<std::uint8_t>(0xC0 | ch), programs[ch]});
        }
    }
    // A chord every 250 ms, ended after 240 ms.
    const int hits = seconds * 4;
    for (int hit = 0; hit < hits; ++hit) {
        const std::int64_t at = hit * 250;
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto on = static_cast<std::uint8_t>(0x90 | ch);
            if (ch == 9) {
                for (std::uint8_t drum : {36, 38, 49}) {
                    track.event(at, {on, drum, 127});
                }
                continue;
            }
            const auto root = static_cast<std::uint8_t>(36 + (ch % 4) * 12 + hit % 5);
            for (std::uint8_t k : {0, 4, 7, 12}) {
                track.event(at, {on, static_cast<std::uint8_t>(root + k), 127});
            }
        }
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            track.event(at + 240, {static_cast<std::uint8_t>(0xB0 | ch), 123, 0}); // all notes off
        }
    }
    return smf::file(0, 500, {track.body(hits * 250 - 10 + 1000)});
}

} // namespace orbelo::out::test
