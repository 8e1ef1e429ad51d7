#pragma once
// A MIDI port of a JACK server: our own JACK client with one MIDI output port, connected to
// the destination port. Each message is written at the frame of the period on which it falls
// due, so the timing is as fine as the sample clock, not a whole period.

#include "orbelo/outputs/EventQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace orbelo::out {

class JackMidiSink final : public seq::MidiSink {
public:
    struct Options {
        std::string clientName = "orbelo";
        // Full name of the port to play into ("client:port"); empty leaves ours unconnected.
        std::string destination;
    };

    // Null on failure with `error` set (kErrCannotOpenDevice). Never starts a server.
    static std::unique_ptr<JackMidiSink> open(const Options& options, int& error);
    ~JackMidiSink() override;

    Nanos lookahead() const override;
    void send(std::span<const std::uint8_t> bytes, Nanos due) override;
    void discardPending() override;
    int failure() const override { return failure_.load(std::memory_order_relaxed); }

    // Full name of our output port.
    std::string portName() const;
    int sampleRate() const;

    // Where a message due at `dueRawNs` (CLOCK_MONOTONIC_RAW) lands in the period that
    // starts at `cycleStartNs` and ends at `cycleEndNs` (JACK's estimate) with `frames`
    // frames: the frame offset, or `frames` when it belongs to a later period. Never before
    // `floor` (the last offset written: JACK wants them in order).
    static int frameOffset(Nanos dueRawNs, Nanos cycleStartNs, Nanos cycleEndNs, int frames,
                           int floor);

private:
    JackMidiSink() = default;
    static int processThunk(std::uint32_t frames, void* self);
    static void shutdownThunk(void* self);
    int process(std::uint32_t frames);

    struct Jack;
    std::unique_ptr<Jack> jack_;
    EventQueue queue_{1u << 18};
    std::atomic<int> failure_{0};
    bool connected_ = false; // process thread only
};

// Nanoseconds to add to CLOCK_MONOTONIC to get CLOCK_MONOTONIC_RAW (JACK's clock), now.
Nanos monotonicToRawOffset();

} // namespace orbelo::out
