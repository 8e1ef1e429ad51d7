#pragma once
// The volume of a MIDI port, which has no master gain of its own: every channel volume
// (controller 7) the piece sends is scaled by a factor from 0 to 1, and a change of the factor
// sends each channel its scaled volume again with the next message. Channels the piece never
// set are taken at the General MIDI default of 100.

#include "orbelo/sequencer/MidiSink.h"

#include <array>
#include <atomic>
#include <memory>

namespace orbelo::out {

class PortVolumeSink final : public seq::MidiSink {
public:
    // `factor` is shared with whoever sets the volume (any thread).
    PortVolumeSink(std::unique_ptr<seq::MidiSink> port,
                   std::shared_ptr<const std::atomic<float>> factor);

    seq::Nanos lookahead() const override { return port_->lookahead(); }
    void send(std::span<const std::uint8_t> bytes, seq::Nanos due) override;
    void discardPending() override { port_->discardPending(); }
    void songChanged() override;
    int failure() const override { return port_->failure(); }

private:
    static constexpr std::uint8_t kDefaultVolume = 100;
    void sendVolume(int channel, seq::Nanos due);

    std::unique_ptr<seq::MidiSink> port_;
    std::shared_ptr<const std::atomic<float>> factor_;
    float applied_ = 1;                      // the factor the port's volumes are at
    std::array<std::uint8_t, 16> volumes_{}; // the piece's own channel volumes
};

} // namespace orbelo::out
