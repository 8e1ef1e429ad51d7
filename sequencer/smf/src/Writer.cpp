/*
 * Builds the bytes of Standard MIDI Files. Free helpers encode numbers, chunks and meta events.
 * TrackWriter appends each event after the variable-length delta from the previous tick.
 * TrackBuilder collects events in any order, sorts them, and replays them through a TrackWriter,
 * whose body() adds End of Track.
 */
#include "orbelo/smf/Writer.h"

#include <algorithm>

namespace orbelo::smf {

namespace {

// A meta event is FF, its type, the data length as a variable-length number, then the data. End of
// Track is type 2F with no data, giving FF 2F 00.
Bytes metaEvent(std::uint8_t type, std::span<const std::uint8_t> data) {
    Bytes m{0xFF, type};
    appendVarLen(m, static_cast<std::uint32_t>(data.size()));
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

// Views the text's own bytes without copying, so the span is usable only while the text lives.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Three bytes, most significant first: 500000 becomes 07 A1 20.
Bytes tempoData(std::uint32_t microsPerQuarter) {
    Bytes b;
    appendBigEndian(b, microsPerQuarter, 3);
    return b;
}

} // namespace

// Groups are filled low first, with the lowest byte lacking the high bit, then written in reverse.
// For 480, the low group is 0x60 and 480 >> 7 = 3 becomes 0x83, giving 83 60.
void appendVarLen(Bytes& out, std::uint32_t value) {
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = value & 0x7F;
    while ((value >>= 7) != 0 && n < 4)
        buf[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

// Only the low `bytes` bytes of value are written.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes chunk(std::string_view id, const Bytes& body) {
    Bytes out(id.begin(), id.end());
    appendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes header(int format, int tracks, std::uint16_t division) {
    Bytes body;
    appendBigEndian(body, static_cast<std::uint32_t>(format), 2);
    appendBigEndian(body, static_cast<std::uint32_t>(tracks), 2);
    appendBigEndian(body, division, 2);
    return chunk("MThd", body);
}

Bytes file(int format, std::uint16_t division, const std::vector<Bytes>& trackBodies) {
    Bytes out = header(format, static_cast<int>(trackBodies.size()), division);
    for (const Bytes& body : trackBodies) {
        const Bytes track = chunk("MTrk", body);
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A tick earlier than the current one writes a delta of 0 and does not move the current time back.
void TrackWriter::delta(std::int64_t tick) {
    appendVarLen(body_, static_cast<std::uint32_t>(std::max<std::int64_t>(0, tick - now_)));
    now_ = std::max(now_, tick);
}

void TrackWriter::event(std::int64_t tick, std::span<const std::uint8_t> message) {
    delta(tick);
    body_.insert(body_.end(), message.begin(), message.end());
}

void TrackWriter::meta(std::int64_t tick, std::uint8_t type, std::span<const std::uint8_t> data) {
    event(tick, metaEvent(type, data));
}

void TrackWriter::meta(std::int64_t tick, std::uint8_t type, std::string_view text) {
    meta(tick, type, bytesOf(text));
}

void TrackWriter::tempo(std::int64_t tick, std::uint32_t microsPerQuarter) {
    meta(tick, 0x51, tempoData(microsPerQuarter));
}

// Works on a copy, so this writer can still take events afterwards. An endTick before the last
// event's tick gives a delta of 0, closing the track at that event's tick.
Bytes TrackWriter::body(std::int64_t endTick) const {
    TrackWriter closed = *this;
    closed.meta(endTick, 0x2F, std::span<const std::uint8_t>());
    return std::move(closed.body_);
}

void TrackBuilder::add(std::int64_t tick, Rank rank, Bytes message) {
    events_.push_back({tick, rank, events_.size(), std::move(message)});
}

void TrackBuilder::meta(std::int64_t tick, std::uint8_t type, std::span<const std::uint8_t> data) {
    add(tick, Setup, metaEvent(type, data));
}

void TrackBuilder::meta(std::int64_t tick, std::uint8_t type, std::string_view text) {
    meta(tick, type, bytesOf(text));
}

void TrackBuilder::tempo(std::int64_t tick, std::uint32_t microsPerQuarter) {
    meta(tick, 0x51, tempoData(microsPerQuarter));
}

void TrackBuilder::note(std::int64_t tick, std::int64_t length, int channel, int key,
                        int velocity) {
    const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
    const auto k = static_cast<std::uint8_t>(key & 0x7F);
    add(tick, NoteOn,
        {static_cast<std::uint8_t>(0x90 | ch), k, static_cast<std::uint8_t>(velocity)});
    // Ranked NoteOff, so when another note starts at this same tick, this release is written
    // first.
    add(tick + length, NoteOff, {static_cast<std::uint8_t>(0x80 | ch), k, 64});
}

Bytes TrackBuilder::body(std::int64_t endTick) const {
    // Sorts pointers so the message bytes are not copied. With seq as the last key, events of
    // equal tick and rank keep the order of add().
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
    TrackWriter out;
    for (const Event* e : order)
        out.event(e->tick, e->bytes);
    return out.body(endTick);
}

} // namespace orbelo::smf
