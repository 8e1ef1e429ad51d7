#pragma once
// The real-time synthesizer's stream to a PulseAudio server (PipeWire answers as one too).
//
// FluidSynth's own PulseAudio driver names every stream "FluidSynth output" of the
// application "FluidSynth", so the desktop's mixer would show that instead of the program.
// This one is the same simple loop (render a period through the callback, then a blocking
// write of it) under the names of SynthOptions.

#include "orbelo/outputs/Synth.h"

#include <fluidsynth.h>

#include <atomic>
#include <memory>
#include <thread>

struct pa_simple;

namespace orbelo::out {

class PulseStream {
public:
    // Connects and starts the audio thread, which calls `render` (as FluidSynth's drivers do:
    // two output channels, no effects channels) for `periodFrames` frames at a time. Null when
    // no server takes the stream. `realtimePriority` > 0 asks for SCHED_FIFO at that priority
    // for the audio thread; without the right to it, it runs normally.
    static std::unique_ptr<PulseStream> open(const SynthOptions& options, int sampleRate,
                                             int periodFrames, int realtimePriority,
                                             fluid_audio_func_t render, void* data);
    // Ends the audio thread (after its current period), then the stream.
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

private:
    PulseStream() = default;
    void run(int realtimePriority);

    pa_simple* stream_ = nullptr;
    fluid_audio_func_t render_ = nullptr;
    void* data_ = nullptr;
    int periodFrames_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace orbelo::out
