#pragma once
// The part the real-time and the offline synthesizer share: the FluidSynth instance, the
// queue of timed messages and the dispatch of due messages before each 64-frame block.

#include "orbelo/outputs/EventQueue.h"
#include "orbelo/outputs/Synth.h"

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <memory>

namespace orbelo::out {

class SynthCore {
public:
    static constexpr int kBlock = 64;

    static std::unique_ptr<SynthCore> create(const SynthOptions& options, int sampleRate,
                                             SynthError& error);
    ~SynthCore();
    SynthCore(const SynthCore&) = delete;
    SynthCore& operator=(const SynthCore&) = delete;

    // Producer side (the engine's thread).
    void send(std::span<const std::uint8_t> bytes, Nanos due);
    void discardPending();
    void songChanged();

    // Consumer side (the audio thread). Renders `frames` frames whose first frame sounds at
    // `start`; before each 64-frame block, dispatches the messages due before the middle of
    // that block, so each starts on the block nearest its due time.
    void render(float* left, float* right, int frames, Nanos start);

    fluid_settings_t* settings() const { return settings_; }
    fluid_synth_t* synth() const { return synth_; }
    double sampleRate() const { return sampleRate_; }
    void setSampleRate(double rate);
    Nanos framesToNanos(std::int64_t frames) const {
        return static_cast<Nanos>(static_cast<double>(frames) * 1e9 / sampleRate_);
    }

private:
    SynthCore() = default;
    void dispatchBefore(Nanos limit);
    void play(const std::uint8_t* bytes, std::size_t size);
    void applyReset();

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    double sampleRate_ = 44100;
    SynthReset reset_ = SynthReset::GM;
    EventQueue queue_;
    std::atomic<std::uint16_t> resetEpoch_{0};
    std::uint16_t appliedReset_ = 0; // audio thread only
    double quietFrames_ = 0;         // audio thread only: frames of silence so far
    std::uint16_t cutChannels_ = 0;  // audio thread only: All Sound Off in the current block
    std::array<std::uint8_t, EventQueue::kMaxMessage> scratch_{};
};

} // namespace orbelo::out
