#pragma once
// A single-producer single-consumer queue of timed MIDI messages, for handing messages from
// the engine's thread to an audio or JACK thread without locks or allocation. The producer
// can make everything queued so far stale (a pause or a seek takes back what was handed over
// ahead of its time); the consumer never sees a stale message.

#include "orbelo/sequencer/MidiSink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orbelo::out {

using seq::Nanos;

class EventQueue {
public:
    // Longest message the queue carries; longer sysex messages are refused by push().
    static constexpr std::size_t kMaxMessage = 4096;

    struct Header {
        Nanos due = 0;
        std::uint32_t size = 0;
        std::uint16_t discardEpoch = 0; // set by push(): the discards made before it
        std::uint16_t resetEpoch = 0;   // the sink's own tag: the song this message belongs to
    };

    // `capacity` bytes, rounded up to a power of two.
    explicit EventQueue(std::size_t capacity = 1u << 18);

    // Producer side. False when the message is too long or the queue is full.
    bool push(const Header& header, std::span<const std::uint8_t> bytes);
    // Producer side: every message pushed so far is stale and will be dropped unseen; the
    // ones pushed afterwards are kept. Lock-free, never waits.
    void discardQueued();
    // Producer side: the consumer has taken (or dropped) everything pushed so far.
    bool drained() const {
        return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_relaxed);
    }

    // Consumer side: the oldest message that is not stale, without taking it; the stale ones
    // before it are dropped.
    bool peek(Header& header);
    // Consumer side: takes the oldest message, copying its bytes to `out` (kMaxMessage long).
    std::size_t pop(std::uint8_t* out);
    // Consumer side: drops the oldest message.
    void drop();

private:
    bool peekAny(Header& header) const;
    void copyIn(std::uint64_t pos, const void* src, std::size_t n);
    void copyOut(std::uint64_t pos, void* dst, std::size_t n) const;

    std::vector<std::uint8_t> buffer_;
    std::uint64_t mask_;
    alignas(64) std::atomic<std::uint64_t> head_{0}; // written by the producer
    alignas(64) std::atomic<std::uint64_t> tail_{0}; // written by the consumer
    std::atomic<std::uint16_t> discardEpoch_{0};     // written by the producer
};

// True when epoch `a` is later than `b` (16-bit counters that wrap).
inline bool epochAfter(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - b)) > 0;
}

} // namespace orbelo::out
