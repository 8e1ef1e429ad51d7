#pragma once
// Writing Standard MIDI Files: variable-length numbers, chunks, track bodies and whole files.
// Nothing is checked: the tests write broken files on purpose with the same calls.
//
// A track body comes from a TrackWriter, which takes events in time order and writes them as
// they come (any length, no sorting), or from a TrackBuilder, which takes them in any order
// and sorts them; file() puts the bodies into "MTrk" chunks after the header.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace orbelo::smf {

using Bytes = std::vector<std::uint8_t>;

// The variable-length quantity of the file format: 7 bits a byte, most significant first, the
// high bit set on every byte but the last. `value` must be below 2^28, the format's limit.
void appendVarLen(Bytes& out, std::uint32_t value);

// `value` as `bytes` bytes (1 to 4), most significant first.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes);

// A chunk: the four-letter `id`, the body's length, the body as given.
Bytes chunk(std::string_view id, const Bytes& body);

// The "MThd" chunk.
Bytes header(int format, int tracks, std::uint16_t division);

// A whole file: the header, then an "MTrk" chunk around each track body as it is.
Bytes file(int format, std::uint16_t division, const std::vector<Bytes>& trackBodies);

// The parts one after another.
Bytes cat(std::initializer_list<Bytes> parts);

// End of Track with a delta time of 0 before it.
inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// A track body from events given in time order, each at an absolute tick no earlier than the
// one before.
class TrackWriter {
public:
    // An event as it follows its delta time: a message from its status byte on, F0 / F7 with
    // its length, or FF, type, length and data.
    void event(std::int64_t tick, std::span<const std::uint8_t> message);
    void event(std::int64_t tick, std::initializer_list<std::uint8_t> message) {
        event(tick, std::span<const std::uint8_t>(message.begin(), message.size()));
    }
    void meta(std::int64_t tick, std::uint8_t type, std::span<const std::uint8_t> data);
    void meta(std::int64_t tick, std::uint8_t type, std::string_view text);
    // A tempo change, in microseconds a quarter note.
    void tempo(std::int64_t tick, std::uint32_t microsPerQuarter);

    // The body closed by End of Track at `endTick`, or at the last event's tick when that is
    // later.
    Bytes body(std::int64_t endTick = 0) const;

private:
    void delta(std::int64_t tick);

    Bytes body_;
    std::int64_t now_ = 0;
};

// A track body from events at absolute ticks in any order. At the same tick, lower `rank`
// goes first, so a note's end sorts before the next note's start and set-up messages before
// either; events of the same tick and rank keep the order they were added in.
class TrackBuilder {
public:
    enum Rank : int { Setup = 0, NoteOff = 1, Control = 2, NoteOn = 3 };

    void add(std::int64_t tick, Rank rank, Bytes message);
    // Meta events and tempo changes rank as set-up.
    void meta(std::int64_t tick, std::uint8_t type, std::span<const std::uint8_t> data);
    void meta(std::int64_t tick, std::uint8_t type, std::string_view text);
    void tempo(std::int64_t tick, std::uint32_t microsPerQuarter);
    // A note on `channel` (0-15) from `tick` for `length` ticks, released with velocity 64.
    void note(std::int64_t tick, std::int64_t length, int channel, int key, int velocity);

    // The body, events in time order, closed by End of Track at the last event's tick (or
    // `endTick` when later).
    Bytes body(std::int64_t endTick = 0) const;

private:
    struct Event {
        std::int64_t tick;
        int rank;
        std::size_t seq;
        Bytes bytes; // as TrackWriter::event takes it
    };
    std::vector<Event> events_;
};

} // namespace orbelo::smf
