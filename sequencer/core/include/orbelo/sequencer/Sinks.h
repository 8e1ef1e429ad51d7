#pragma once
// Outputs for tests and measurement: a capture that records every message, and nothing.

#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/MidiSink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbelo::seq {

// Drops every message; counts them.
class NullSink final : public MidiSink {
public:
    void send(std::span<const std::uint8_t>, Nanos) override {
        count_.fetch_add(1, std::memory_order_relaxed);
    }
    std::size_t count() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> count_{0};
};

struct CapturedMessage {
    Nanos due = 0;
    Nanos sent = 0; // the clock's time when send() ran
    std::vector<std::uint8_t> bytes;
};

// Records each message with its due time and the time it was sent. The storage is reserved
// up front so send() never allocates; messages beyond it are counted as dropped. Read the
// records only while the engine is not running.
class CaptureSink final : public MidiSink {
public:
    explicit CaptureSink(const Clock& clock, std::size_t maxMessages = 1 << 16,
                         std::size_t maxBytes = 1 << 20, Nanos lookahead = 0);

    Nanos lookahead() const override { return lookahead_; }
    void send(std::span<const std::uint8_t> bytes, Nanos due) override;
    void discardPending() override { ++discards_; }
    void songChanged() override { ++songChanges_; }
    int failure() const override { return failure_; }
    Nanos stalledAt() const override { return stalledAt_; }

    std::vector<CapturedMessage> messages() const;
    std::size_t size() const { return records_.size(); }
    std::size_t dropped() const { return dropped_; }
    int discardCount() const { return discards_; }
    int songChangeCount() const { return songChanges_; }
    void clear();
    // Makes failure() report `error` (a port that went away).
    void setFailure(int error) { failure_ = error; }
    // Makes stalledAt() report `at` (a sound server that went away; 0: it plays again).
    void setStalledAt(Nanos at) { stalledAt_ = at; }

private:
    struct Record {
        Nanos due, sent;
        std::uint32_t offset, size;
    };
    const Clock& clock_;
    Nanos lookahead_;
    std::size_t maxMessages_, maxBytes_;
    std::vector<Record> records_;
    std::vector<std::uint8_t> bytes_;
    std::size_t dropped_ = 0;
    int discards_ = 0;
    int songChanges_ = 0;
    std::atomic<int> failure_{0};
    std::atomic<Nanos> stalledAt_{0};
};

} // namespace orbelo::seq
