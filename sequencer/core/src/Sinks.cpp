/*
 * Records each message passed to send with its due time and the clock reading at sending, packing
 * every payload into one shared byte buffer addressed by each record's offset and size. A send
 * that would pass the message or byte limit is counted as dropped instead of stored. messages()
 * rebuilds a separate byte copy per record, and clear() empties records, bytes and the drop count.
 */
#include "orbelo/sequencer/Sinks.h"

namespace orbelo::seq {

CaptureSink::CaptureSink(const Clock& clock, std::size_t maxMessages, std::size_t maxBytes,
                         Nanos lookahead)
    : clock_(clock), lookahead_(lookahead), maxMessages_(maxMessages), maxBytes_(maxBytes) {
    records_.reserve(maxMessages_);
    bytes_.reserve(maxBytes_);
}

void CaptureSink::send(std::span<const std::uint8_t> bytes, Nanos due) {
    const Nanos sent = clock_.now();
    // Both limits are checked before anything is stored, so a rejected send leaves earlier records
    // intact; e.g. with maxBytes 100 and 96 bytes held, a 5-byte send is dropped but a 4-byte one
    // fits.
    if (records_.size() >= maxMessages_ || bytes_.size() + bytes.size() > maxBytes_) {
        ++dropped_;
        return;
    }
    records_.push_back({due, sent, static_cast<std::uint32_t>(bytes_.size()),
                        static_cast<std::uint32_t>(bytes.size())});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::vector<CapturedMessage> CaptureSink::messages() const {
    std::vector<CapturedMessage> out;
    out.reserve(records_.size());
    for (const Record& r : records_)
        out.push_back({r.due, r.sent,
                       std::vector<std::uint8_t>(bytes_.begin() + r.offset,
                                                 bytes_.begin() + r.offset + r.size)});
    return out;
}

void CaptureSink::clear() {
    records_.clear();
    bytes_.clear();
    dropped_ = 0;
}

} // namespace orbelo::seq
