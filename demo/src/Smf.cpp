/*
 * Writes Standard MIDI File bytes from events given at absolute ticks. TrackBuilder stores each
 * event with its tick, a rank and an insertion number. chunk() orders events by those three keys,
 * turns ticks into variable-length delta times, appends End of Track and wraps the body in an MTrk
 * header with its big-endian length. smfFile prefixes a format-1 MThd header and joins the
 * finished chunks, so each track is closed with chunk() before the file is assembled.
 */
#include "Smf.h"

#include <algorithm>

namespace orbelo::demo {

// Collects 7-bit groups from low to high, setting the continuation bit on all but the lowest, then
// writes them high first. 480 = 0x1E0 gives 0x83 0x60, and 0 gives a single 0x00.
void appendVarLen(Bytes& out, std::uint32_t value) {
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = value & 0x7F;
    while ((value >>= 7) != 0 && n < 4)
        buf[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

void TrackBuilder::add(std::int64_t tick, Rank rank, Bytes message) {
    // seq is the event's index at insertion and the last tie-breaker in chunk(), so events with
    // the same tick and rank keep call order.
    events_.push_back({tick, rank, events_.size(), std::move(message)});
}

void TrackBuilder::meta(std::int64_t tick, std::uint8_t type, std::string_view data) {
    meta(tick, type, Bytes(data.begin(), data.end()));
}

void TrackBuilder::meta(std::int64_t tick, std::uint8_t type, const Bytes& data) {
    // Meta layout is FF, type, variable-length size, then data. It is ranked Setup, so it precedes
    // notes and controllers at its tick.
    Bytes m{0xFF, type};
    appendVarLen(m, static_cast<std::uint32_t>(data.size()));
    m.insert(m.end(), data.begin(), data.end());
    events_.push_back({tick, Setup, events_.size(), std::move(m)});
}

Bytes TrackBuilder::chunk(std::int64_t endTick) const {
    // Sorts pointers, so the stored events are not moved and chunk() can stay const.
    std::vector<const Event*> order;
    order.reserve(events_.size());
    for (const auto& e : events_)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) {
        if (a->tick != b->tick)
            return a->tick < b->tick;
        if (a->rank != b->rank)
            return a->rank < b->rank;
        return a->seq < b->seq;
    });

    Bytes body;
    std::int64_t now = 0;
    for (const Event* e : order) {
        // Delta time from the previous event; the first event's delta is its own tick.
        appendVarLen(body, static_cast<std::uint32_t>(e->tick - now));
        body.insert(body.end(), e->bytes.begin(), e->bytes.end());
        now = e->tick;
    }
    // End of Track waits until endTick but never comes before the last event, so an endTick of 0
    // closes it at the last event's tick.
    appendVarLen(body, static_cast<std::uint32_t>(std::max<std::int64_t>(0, endTick - now)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    Bytes out{'M', 'T', 'r', 'k'};
    const auto size = static_cast<std::uint32_t>(body.size());
    // Chunk length as a big-endian 32-bit value, counting only the body after the eight header
    // bytes.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes smfFile(std::uint16_t division, const std::vector<Bytes>& trackChunks) {
    const auto tracks = static_cast<std::uint16_t>(trackChunks.size());
    // Header length 6, format 1, then the track count and the division, each as big-endian 16-bit
    // values.
    Bytes out{'M',
              'T',
              'h',
              'd',
              0,
              0,
              0,
              6,
              0,
              1,
              static_cast<std::uint8_t>(tracks >> 8),
              static_cast<std::uint8_t>(tracks),
              static_cast<std::uint8_t>(division >> 8),
              static_cast<std::uint8_t>(division)};
    for (const auto& t : trackChunks)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

} // namespace orbelo::demo
