#pragma once
// A MIDI output port through RtMidi (ALSA sequencer, or RtMidi's own JACK backend). RtMidi
// sends at once, so the engine's real-time thread calls send() at each message's due time.

#include "orbelo/sequencer/MidiSink.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace orbelo::out {

enum class PortApi { Alsa, Jack };

// Names of the output ports RtMidi sees through `api`, in RtMidi's order. Empty when the
// backend is missing or fails (no ALSA sequencer, no JACK server): never throws.
std::vector<std::string> listRtMidiPorts(PortApi api);

class RtMidiSink final : public seq::MidiSink {
public:
    // Opens the port named `portName` through `api`. Null with `error`
    // (kErrCannotOpenDevice) when it is not there or cannot be opened.
    static std::unique_ptr<RtMidiSink> open(PortApi api, const std::string& portName, int& error);
    ~RtMidiSink() override;

    void send(std::span<const std::uint8_t> bytes, seq::Nanos due) override;
    int failure() const override { return failure_.load(std::memory_order_relaxed); }

private:
    RtMidiSink() = default;
    struct Port;
    std::unique_ptr<Port> port_;
    std::atomic<int> failure_{0};
};

} // namespace orbelo::out
