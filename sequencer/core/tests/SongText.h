#pragma once
// The tests' files are written with the Standard MIDI File writer; what the reader made of
// them is compared as text.

#include "orbelo/sequencer/Song.h"
#include "orbelo/smf/Writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbelo::seq::test {

using smf::Bytes;
using smf::cat;
using smf::chunk;
using smf::header;
using smf::kEndOfTrack;

inline std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// "time:hex time:hex ..." of the messages a player sends (times in microseconds).
inline std::string describe(const Song& song) {
    std::string s;
    for (const SongEvent& e : song.events) {
        if (!e.isMessage())
            continue;
        if (!s.empty())
            s += ' ';
        s += std::to_string(e.time) + ":" + hex(song.data(e));
    }
    return s;
}

} // namespace orbelo::seq::test
