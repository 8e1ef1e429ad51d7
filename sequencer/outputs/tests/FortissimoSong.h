#pragma once
// The loudest piece a General MIDI file asks for, as Standard MIDI File bytes: all 16
// channels at full volume and expression, with full reverb and chorus, striking four-note
// chords at velocity 127 four times a second (the drums: kick, snare and crash together),
// loud sustained instruments on the melodic channels. For the tests and the clip survey.

#include <cstdint>
#include <vector>

namespace orbelo::out::test {

// `seconds` of the piece, format 0, 1 tick = 1 ms.
inline std::vector<std::uint8_t> fortissimoSong(int seconds = 4) {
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
    auto at = [&](std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        varLen(delta);
        track.insert(track.end(), bytes);
    };
    at(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 120 bpm: with division 500, 1 tick = 1 ms
    // Organs, brass, distorted guitar, saw lead, strings: sounds that stay at full level.
    const std::uint8_t programs[16] = {19, 61, 30, 81, 48, 56, 62, 16,
                                       29, 0,  80, 57, 50, 87, 18, 62};
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        const auto status = static_cast<std::uint8_t>(0xB0 | ch);
        at(0, {status, 7, 127});
        at(0, {status, 11, 127});
        at(0, {status, 91, 127});
        at(0, {status, 93, 127});
        if (ch != 9) {
            at(0, {static_cast<std::uint8_t>(0xC0 | ch), programs[ch]});
        }
    }
    const int hits = seconds * 4;
    for (int hit = 0; hit < hits; ++hit) {
        std::uint32_t delta = hit == 0 ? 0 : 10; // the previous chord ended 10 ms ago
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto on = static_cast<std::uint8_t>(0x90 | ch);
            if (ch == 9) {
                for (std::uint8_t drum : {36, 38, 49}) {
                    at(delta, {on, drum, 127});
                    delta = 0;
                }
                continue;
            }
            const auto root = static_cast<std::uint8_t>(36 + (ch % 4) * 12 + hit % 5);
            for (std::uint8_t k : {0, 4, 7, 12}) {
                at(delta, {on, static_cast<std::uint8_t>(root + k), 127});
                delta = 0;
            }
        }
        delta = 240;
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            at(delta, {static_cast<std::uint8_t>(0xB0 | ch), 123, 0}); // all notes off
            delta = 0;
        }
    }
    at(1000, {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                      0,   0,   1,   0x01, 0xF4, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<std::uint32_t>(track.size());
    for (int shift : {24, 16, 8, 0}) {
        file.push_back(static_cast<std::uint8_t>(n >> shift));
    }
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace orbelo::out::test
