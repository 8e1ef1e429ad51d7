/*
 * Builds Standard MIDI File bytes for tests from chunks, a header and raw track bodies, and
 * renders a read Song as text for comparison. smf wraps each track body in an MTrk chunk after a
 * header whose track count is the number of bodies. cat joins pieces in order, and describe walks
 * the song's message events and writes their times and bytes through hex.
 */
#pragma once
// Small Standard MIDI Files written in the tests.

#include "orbelo/sequencer/Song.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orbelo::seq::test {

using Bytes = std::vector<std::uint8_t>;

// Big-endian, as SMF chunk lengths and header fields are.
inline void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The first four characters of id are copied, so id must hold at least four.
inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Format, track count and division are written as 16-bit big-endian fields; the high byte of
// format is always 0, and tracks keeps only its low 16 bits.
inline Bytes header(int format, int tracks, std::uint16_t division) {
    return chunk("MThd",
                 {0, static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(tracks >> 8),
                  static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
                  static_cast<std::uint8_t>(division)});
}

// A whole file: header and one MTrk chunk per track body (each body as written).
inline Bytes smf(int format, std::uint16_t division, std::initializer_list<Bytes> tracks) {
    Bytes b = header(format, static_cast<int>(tracks.size()), division);
    for (const Bytes& t : tracks) {
        const Bytes c = chunk("MTrk", t);
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A zero delta, then the end-of-track meta event with an empty body.
inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// Two lowercase digits per byte with no separator: the bytes 0x90 0x3C give 903c.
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
