#pragma once
// Writing Standard MIDI Files (format 1) from timed events.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orbelo::demo {

using Bytes = std::vector<std::uint8_t>;

// The variable-length quantity of the file format (7 bits a byte, high bit = more follow).
// `value` must be below 2^28.
void appendVarLen(Bytes& out, std::uint32_t value);

// One track's events at absolute ticks. At the same tick, lower `rank` goes first, so a
// note's end sorts before the next note's start and set-up messages before either.
class TrackBuilder {
public:
    enum Rank : int { Setup = 0, NoteOff = 1, Control = 2, NoteOn = 3 };

    void add(std::int64_t tick, Rank rank, Bytes message);
    void meta(std::int64_t tick, std::uint8_t type, std::string_view data);
    void meta(std::int64_t tick, std::uint8_t type, const Bytes& data);

    // The "MTrk" chunk, events in time order, closed by End of Track at the last event's
    // tick (or `endTick` when later).
    Bytes chunk(std::int64_t endTick = 0) const;

private:
    struct Event {
        std::int64_t tick;
        int rank;
        std::size_t seq;
        Bytes bytes; // status onwards, or FF type len data for a meta event
    };
    std::vector<Event> events_;
};

// The "MThd" chunk followed by the tracks.
Bytes smfFile(std::uint16_t division, const std::vector<Bytes>& trackChunks);

} // namespace orbelo::demo
