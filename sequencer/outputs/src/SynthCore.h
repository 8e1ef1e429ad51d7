#pragma once
// The part the real-time and the offline synthesizer share: the FluidSynth instance, the
// queue of timed messages, the dispatch of due messages before each 64-frame block and the
// limiter on the output.

#include "orbelo/outputs/EventQueue.h"
#include "orbelo/outputs/Limiter.h"
#include "orbelo/outputs/Synth.h"

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <memory>

namespace orbelo::out {

class SynthCore {
public:
    static constexpr int kBlock = 64;
    // The limiter's look-ahead: two blocks (2.9 ms at 44.1 kHz), so that onsets, dispatched
    // that much earlier, still fall on block boundaries of the output.
    static constexpr int kLimiterLookahead = 2 * kBlock;
    // -1 dBFS: room for the peaks between samples that a converter or a resampler restores.
    static constexpr float kCeiling = 0.891251f;
    static constexpr double kLimiterRelease = 0.08; // seconds

    static std::unique_ptr<SynthCore> create(const SynthOptions& options, int sampleRate,
                                             SynthError& error);
    ~SynthCore();
    SynthCore(const SynthCore&) = delete;
    SynthCore& operator=(const SynthCore&) = delete;

    // Producer side (the engine's thread).
    void send(std::span<const std::uint8_t> bytes, Nanos due);
    void discardPending();
    void songChanged();
    // The synthesizer's master gain (0 to kMaxGain), from any thread: the audio thread
    // applies it before its next block, without reopening the stream.
    void setGain(double gain);

    // Consumer side (the audio thread). Renders `frames` frames whose first frame sounds at
    // `start`; before each 64-frame block, dispatches the messages due before the middle of
    // that block, so each starts on the block nearest its due time. The output is limited
    // to kCeiling; the limiter's delay is accounted for, so due times stay right.
    void render(float* left, float* right, int frames, Nanos start);
    // True when the last render() skipped the synthesizer: nothing sounds, nothing is due.
    bool renderedSilence() const { return renderedSilence_; }
    // True when an All Sound Off in the last render() left no voice sounding: a stop, a pause
    // or a seek, whose output is muted from there on.
    bool cutAll() const { return cutAll_; }
    // The loudest sample before the limiter since the synthesizer was made (the level it
    // would have had without one). Consumer side.
    float peakBeforeLimiter() const { return peakBeforeLimiter_; }
    // Whether a message is queued. Consumer side: only while no audio thread renders.
    bool hasQueued() {
        EventQueue::Header h;
        return queue_.peek(h);
    }
    // How far ahead of its sound a message must be queued: the limiter's delay.
    Nanos latency() const { return framesToNanos(kLimiterLookahead); }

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
    void runEffectsAhead(int frames);
    void applyOutputGain(float* left, float* right, int frames);
    static constexpr int kEffectsAhead = 7;

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    double sampleRate_ = 44100;
    SynthReset reset_ = SynthReset::GM;
    EventQueue queue_;
    std::atomic<std::uint16_t> resetEpoch_{0};
    std::uint16_t appliedReset_ = 0; // audio thread only
    double quietFrames_ = 0;         // audio thread only: frames of silence so far
    bool renderedSilence_ = false;   // audio thread only
    bool cutAll_ = false;            // audio thread only
    float peakBeforeLimiter_ = 0;    // audio thread only
    std::atomic<float> wantedGain_{-1};
    float appliedGain_ = -1;        // audio thread only
    std::uint16_t cutChannels_ = 0; // audio thread only: All Sound Off in the current block
    // Audio thread only. A stop or a pause cuts the voices with All Sound Off, but the reverb
    // and chorus they fed would ring on for seconds: the output is muted instead (`hushed_`)
    // while the effects run ahead of time until they have died away, or until a note starts.
    int cutBlocks_ = 0; // blocks left to see whether an All Sound Off left any voice
    bool hushed_ = false;
    float outputGain_ = 1; // follows hushed_ over one block: no click
    std::array<float, kBlock> spareLeft_{};
    std::array<float, kBlock> spareRight_{};
    std::array<std::uint8_t, EventQueue::kMaxMessage> scratch_{};
    Limiter limiter_{kLimiterLookahead, kCeiling, kLimiterRelease, 44100};
};

} // namespace orbelo::out
